#pragma once

#include "engine/core/Object.h"

namespace engine {

// Base of editor-authored data that is not an object tree (the sound table, the skins table):
// loaded from {"assetType": ..., "fields": {...}} and owned by the asset cache.
class DataAsset : public Object {};

}  // namespace engine
