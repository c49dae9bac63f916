// The leaderboard client lives on one object made by the first scene that needs it.
#include "content/leaderboard_objects.h"

#include "engine/object.h"
#include "leaderboard/data_server.h"

namespace content {

void EnsureDataServer() {
  if (DataServer::instance) return;
  eng::Object* o = eng::CreateObject("DataServer");
  o->AddComponent<DataServer>();
}

}  // namespace content
