// A source that includes one header, PROBE_HEADER, with the include roots of
// one layer. The layering tests compile it to show which layers can see the
// header: its own layer and those above it can, the layers below cannot.
#include PROBE_HEADER
