# The console demo, run in tmux: keys, colours, the line editor, and the
# terminal restored after a normal end, a runtime error and SIGTERM.
add_test(NAME console.demo_in_tmux
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/console_demo_tmux.sh $<TARGET_FILE:console-demo>)
set_tests_properties(console.demo_in_tmux PROPERTIES TIMEOUT 120)
