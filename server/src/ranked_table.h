// An order-statistic index of one table: rank and page in O(log n).
#pragma once

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lb {

// What a table row shows of a player, shared by the player's rows in every table.
struct PlayerInfo {
  std::string ime;
  std::string name;
  int avt = 0;
};

// Rows ordered best first: higher score, then earlier `reached` (a number that grows with
// every raise, so it tells who reached an equal score first).
class RankedTable {
 public:
  struct Entry {
    int64_t score = 0;
    int64_t reached = 0;
  };

  // The player's entry, or nullptr.
  const Entry* Find(const std::string& ime) const {
    auto it = byIme_.find(ime);
    return it == byIme_.end() ? nullptr : &it->second;
  }

  // Puts the player at `score`, reached at `reached`, replacing an entry they had.
  void Set(PlayerInfo* p, int64_t score, int64_t reached) {
    auto it = byIme_.find(p->ime);
    if (it != byIme_.end()) {
      order_.erase(Key{-it->second.score, it->second.reached});
      it->second = Entry{score, reached};
    } else {
      byIme_.emplace(p->ime, Entry{score, reached});
    }
    order_.insert({Key{-score, reached}, p});
  }

  // 1-based position of the player, 0 when absent.
  int64_t Position(const std::string& ime) const {
    const Entry* e = Find(ime);
    if (!e) return 0;
    return static_cast<int64_t>(order_.order_of_key(Key{-e->score, e->reached})) + 1;
  }

  // Calls `f(player, score, position)` for rows [offset, offset + count).
  template <typename F>
  void ForRange(int64_t offset, int count, F&& f) const {
    if (offset < 0 || static_cast<uint64_t>(offset) >= order_.size()) return;
    auto it = order_.find_by_order(static_cast<size_t>(offset));
    for (int i = 0; i < count && it != order_.end(); ++i, ++it) {
      f(*it->second, -it->first.negScore, offset + i + 1);
    }
  }

  size_t Size() const { return order_.size(); }

 private:
  struct Key {
    int64_t negScore;
    int64_t reached;
    bool operator<(const Key& o) const {
      return negScore != o.negScore ? negScore < o.negScore : reached < o.reached;
    }
  };
  using Order = __gnu_pbds::tree<Key, PlayerInfo*, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                 __gnu_pbds::tree_order_statistics_node_update>;
  Order order_;
  std::unordered_map<std::string, Entry> byIme_;
};

}  // namespace lb
