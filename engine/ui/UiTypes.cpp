/*
 * Tells the type registry about the interface's enums, its colour block struct and its components,
 * and gives the asset loaders a function for .ttf files. Everything happens in one function,
 * guarded by a static flag so that only the first call registers. Each type is paired with a
 * string name that is independent of its C++ name, so renaming one does not rename the other.
 */
#include "engine/ui/UiTypes.h"

#include "engine/content/AssetLoaders.h"
#include "engine/content/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StandaloneInputModule.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before any registration runs, so a nested call would return at once instead of
    // registering the same names twice.
    registered = true;

    // The enum is nested in its class, and the registered name spells that with a dot. Each value
    // is listed by hand, so a new enumerator has no name in the registry until a pair is added
    // here.
    TypeRegistry::Enum<Canvas::RenderMode>(
        "Canvas.RenderMode", {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
                              {"ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera},
                              {"WorldSpace", Canvas::RenderMode::WorldSpace}});
    TypeRegistry::Enum<CanvasScaler::ScaleMode>(
        "CanvasScaler.ScaleMode",
        {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
         {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
    TypeRegistry::Enum<Image::Type>(
        "Image.Type", {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}});
    // The registered name differs from the C++ one: Text::Anchor is known as TextAnchor. The two
    // overflow enums below likewise go by HorizontalWrapMode and VerticalWrapMode.
    TypeRegistry::Enum<Text::Anchor>("TextAnchor", {{"UpperLeft", Text::Anchor::UpperLeft},
                                                    {"UpperCenter", Text::Anchor::UpperCenter},
                                                    {"UpperRight", Text::Anchor::UpperRight},
                                                    {"MiddleLeft", Text::Anchor::MiddleLeft},
                                                    {"MiddleCenter", Text::Anchor::MiddleCenter},
                                                    {"MiddleRight", Text::Anchor::MiddleRight},
                                                    {"LowerLeft", Text::Anchor::LowerLeft},
                                                    {"LowerCenter", Text::Anchor::LowerCenter},
                                                    {"LowerRight", Text::Anchor::LowerRight}});
    TypeRegistry::Enum<Text::HorizontalOverflow>(
        "HorizontalWrapMode", {{"Wrap", Text::HorizontalOverflow::Wrap},
                               {"Overflow", Text::HorizontalOverflow::Overflow}});
    TypeRegistry::Enum<Text::VerticalOverflow>("VerticalWrapMode",
                                               {{"Truncate", Text::VerticalOverflow::Truncate},
                                                {"Overflow", Text::VerticalOverflow::Overflow}});
    // A plain struct has its fields named here, each string tied to a member pointer; a member
    // left out of the chain is not registered by this call.
    TypeRegistry::Struct<ColorBlock>("ColorBlock")
        .Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier);

    TypeRegistry::Component<RectTransform>("RectTransform");
    TypeRegistry::Component<Canvas>("Canvas");
    TypeRegistry::Component<CanvasScaler>("CanvasScaler");
    TypeRegistry::Component<CanvasGroup>("CanvasGroup");
    // Registered as abstract, unlike its neighbours, which are registered as components.
    TypeRegistry::Abstract<Graphic>("Graphic");
    TypeRegistry::Component<Image>("Image");
    TypeRegistry::Component<Text>("Text");
    TypeRegistry::Component<Selectable>("Selectable");
    TypeRegistry::Component<Button>("Button");
    TypeRegistry::Component<GraphicRaycaster>("GraphicRaycaster");
    TypeRegistry::Component<EventSystem>("EventSystem");
    TypeRegistry::Component<StandaloneInputModule>("StandaloneInputModule");

    AssetLoaders::Register(".ttf", [](const std::string& path, std::string& error) -> Object* {
        // The caller receives a raw pointer and with it the ownership that release gives up. When
        // Load returns an empty pointer the result is null, and error is the channel for the
        // reason.
        return Font::Load(path, error).release();
    });
}

}  // namespace engine
