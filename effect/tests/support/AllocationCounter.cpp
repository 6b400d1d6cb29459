#include "audio/dsp/tests/support/AllocationCounter.cpp"
