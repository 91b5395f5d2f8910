// The numeric library: vector, matrix, linear-system, polynomial, transform,
// integration and differential-equation routines, exported by name with C
// linkage.
#pragma once
