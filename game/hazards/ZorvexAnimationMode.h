#pragma once

namespace game {

// How an arc's texture frame changes at each rebuild.
enum class ZorvexAnimationMode { None = 0, Random = 1, Loop = 2, PingPong = 3 };

}  // namespace game
