# The standard-utilities demo as a user runs it: a conversion error caught
# with its message, and an unhandled fault reported on standard output
# (no terminal under CTest) with exit code 1.
add_test(NAME sysutils.demo_conversion_error COMMAND sysutils-demo int 12x)
set_tests_properties(sysutils.demo_conversion_error PROPERTIES
  PASS_REGULAR_EXPRESSION "^caught EConvertError: '12x' is not a valid integer value\r\n$")
add_test(NAME sysutils.demo_unhandled_fault COMMAND sh -c "TAVRIL_CONSOLE=memory $<TARGET_FILE:sysutils-demo> fault; echo \" exit=$?\"")
set_tests_properties(sysutils.demo_unhandled_fault PROPERTIES
  PASS_REGULAR_EXPRESSION "^Exception EAccessViolation in module sysutils-demo at [0-9A-F]+\\.\r\nAccess violation at address [0-9A-F]+\\. Read of address 00000008 exit=1\n$")
