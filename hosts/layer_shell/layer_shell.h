// The layer-shell host: the picture on every output of a Wayland compositor that offers the
// wlroots layer shell (sway, Hyprland, river, labwc, wayfire, KDE Plasma), as a saver on the
// overlay layer that any key, button or pointer motion ends, or as a wallpaper on the
// background layer below every window that takes no input.
#pragma once

#include "hosts/host_settings.h"

// The host for --display=overlay or --display=background, or why it could not cover the
// outputs (no compositor reachable, or one without the layer shell).
HostOpening make_layer_shell_host(const HostSettings& settings);
