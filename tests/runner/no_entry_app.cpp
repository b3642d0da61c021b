// A library with no entry: the host program must refuse it.
extern "C" __attribute__((visibility("default"))) int brelvo_something_else()
{
    return 0;
}
