#pragma once
// The front end's colors, picked by eye on screen: every screen and popup draws from these so the
// menus read as one game.

#include "engine/render/color.h"

namespace UI::Palette {

using engine::Rgb;

inline constexpr engine::Color kInk = Rgb(0x3a3357);       // titles and body text
inline constexpr engine::Color kMuted = Rgb(0x6e6690);     // secondary text
inline constexpr engine::Color kCoral = Rgb(0xff7a6e);     // the main action
inline constexpr engine::Color kSky = Rgb(0x82b4ff);       // a second action
inline constexpr engine::Color kMint = Rgb(0x7fdcb4);
inline constexpr engine::Color kSun = Rgb(0xffd966);       // coins
inline constexpr engine::Color kLilac = Rgb(0xc3a6ff);
inline constexpr engine::Color kCard = Rgb(0xffffff, 0.94f);  // panels over the 3D world
inline constexpr engine::Color kPanel = Rgb(0xffffff);        // popup panels
inline constexpr engine::Color kWell = Rgb(0xf1ecfa);         // insets inside a panel
inline constexpr engine::Color kWhite = Rgb(0xffffff);
inline constexpr engine::Color kShadow = Rgb(0x2b2540, 0.16f);
inline constexpr engine::Color kBackdrop = Rgb(0x231d38, 0.58f);  // the dim behind a popup
inline constexpr engine::Color kSkyTop = Rgb(0x8fd3ff);
inline constexpr engine::Color kSkyBottom = Rgb(0xffeaf3);

}  // namespace UI::Palette
