// Looks up a component class that declares no kind of its own, which must not compile: it
// would answer with its base's kind. With -DDECLARES_KIND the class declares one and the same
// lookup compiles (ctest runs the compiler both ways).
#include "engine/object.h"

namespace {

class Shape : public eng::Component {
  ENG_KIND(Shape);
};

class Round : public Shape {
#ifdef DECLARES_KIND
  ENG_KIND(Round);
#endif
};

}  // namespace

eng::Component* FindRound(const eng::Object& o) { return o.GetComponent<Round>(); }
