/*
 * Keeps one Player and resets it in place, so references from player() stay valid.
 */
#include "tavik/state/player_state.h"

#include "platform/reset.h"

namespace {

Player the_player;

}  // namespace

Player& player() { return the_player; }

void reset_player() { the_player = Player{}; }

void reset_tavik() {
    reset_machine();
    reset_player();
}
