/*
 * Starts a game, lets it run, then prints the share of the screen each batch of the draw list
 * covers; only the start is asserted.
 */
#include "support/scenario.h"
#include <cstdio>
TEST(ZzCover, Dump) {
  scenario::Game g;
  ASSERT_TRUE(g.Start(8));
  g.Seconds(1);
  const eng::DrawList& l = eng::E().drawList;
  double total = 0;
  for (const auto& b : l.batches) {
    double area = 0; int transparent = 0;
    for (uint32_t i = b.first; i + 2 < b.first + b.count; i += 3) {
      const auto &a = l.vertices[i], &c = l.vertices[i+1], &d = l.vertices[i+2];
      // Half the cross product of two edges, whatever the winding: (0,0), (4,0), (0,2) gives |4*2
      // - 0*0|/2 = 4.
      area += std::fabs((c.x-a.x)*(d.y-a.y)-(d.x-a.x)*(c.y-a.y))/2;
      if (a.a == 0 && c.a == 0 && d.a == 0) ++transparent;
    }
    total += area;
    // Overlapping and off-screen parts count in full, so cover can exceed 1.
    std::printf("%-28s tris %5u  cover %.2f  fully-transparent tris %d\n", b.texture ? b.texture->name.c_str() : "(white)", b.count/3, area/(l.width*l.height), transparent);
  }
  std::printf("batches %zu total cover %.2f screen %dx%d\n", l.batches.size(), total/(l.width*l.height), l.width, l.height);
}
