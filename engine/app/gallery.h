#pragma once
// "Gallery", a scene that shows what the engine draws: lit primitives in several colors on a
// ground plane, a turntable seen through a second camera into a picture inside a UI panel, labels
// in English and Spanish, buttons, a slider and a semi-transparent group.
//
//   engine::RegisterGalleryScene();     // after the App exists
//   engine::Scenes::Load("Gallery");    // or pockettrio --gallery
//
// Node names below are what tests look up.

#include "engine/render/color.h"

#include <string_view>

namespace engine {

inline constexpr std::string_view kGalleryScene = "Gallery";
inline constexpr int kGalleryBuildIndex = 100;

// The shapes, by node path in the scene ("Shapes/Box"), with their material colors.
struct GalleryShape {
    std::string_view path;
    Color color;
};
inline constexpr GalleryShape kGalleryShapes[] = {
    {"Shapes/Box", Rgb(0xff8a80)},       {"Shapes/RoundedBox", Rgb(0x7fdcb4)}, {"Shapes/Sphere", Rgb(0x82b4ff)},
    {"Shapes/Capsule", Rgb(0xffd966)},   {"Shapes/Cylinder", Rgb(0xc3a6ff)},   {"Shapes/Cone", Rgb(0xffb38a)},
};
inline constexpr Color kGallerySkyTop = Rgb(0x86cdfa);
inline constexpr Color kGallerySkyBottom = Rgb(0xfde7f1);

// The label that reads "¿Listo? ¡Vamos!".
inline constexpr std::string_view kGallerySpanishLabel = "Canvas/Safe/Panel/Spanish";

void RegisterGalleryScene();

}  // namespace engine
