#include "tavik/state/player_state.h"

namespace {

Player the_player;

}  // namespace

Player& player() { return the_player; }

void reset_player() { the_player = Player{}; }
