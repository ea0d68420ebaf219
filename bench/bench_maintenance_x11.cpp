// The same measurements on a real X server (bench/run starts Xvfb for *_x11 programs).
#include "bench_maintenance.cpp"
