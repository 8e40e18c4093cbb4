#pragma once
// The content keys of this build: the DES initialisation vector and key addend of MD5Utils,
// the seed of the hot-fix images, and the public key their signatures must verify with. They
// are build settings (CMake cache variables with development defaults) shared with zarn-pack,
// which reads them here so that the packer and the player can never disagree. Never log, show
// or store them.
#include <array>
#include <cstdint>

namespace Zarn::ContentKeys {

std::array<uint8_t, 8> DesIV();
int32_t DesKeyAddend();
int32_t HotFixSeed();
std::array<uint8_t, 32> HotFixPublicKey();

} // namespace Zarn::ContentKeys
