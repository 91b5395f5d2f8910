# The numeric tests compare against the reference LAPACK and BLAS.
find_package(LAPACK REQUIRED)
target_link_libraries(${test_target} PRIVATE LAPACK::LAPACK)
