// Fills a board with N players for the load benchmark, straight through the store.
// usage: plorvane_server_seed STORE BOARD N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "periods.h"
#include "store.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s STORE BOARD N\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[3]);
  try {
    auto store = lb::OpenStore(argv[1], "plorvane", 1);
    std::mt19937 rng(7);
    lb::SystemClock clock;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      // Scores like a game's: many small, few large, plenty of ties.
      int64_t score = static_cast<int64_t>(std::exponential_distribution<double>(1.0 / 2000)(rng));
      store->Record({argv[2], "bench-" + std::to_string(i), "Player" + std::to_string(i), 0, score},
                    clock.Now());
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "seeded %d players into %s in %.1f s\n", n, argv[2], s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seed: %s\n", e.what());
    return 2;
  }
  return 0;
}
