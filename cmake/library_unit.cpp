// The shared library TAVRIL32 is made of the subsystem archives, linked in
// whole; this unit only gives the link step a source of its own.
