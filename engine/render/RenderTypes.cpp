/*
 * Describes the render layer to the content system in one function: value names for enums, field
 * tables for plain structs, then the material asset and the components, and last the PNG loader
 * and the seeder for built-in meshes. Names and C++ members are paired by hand, so a member can be
 * renamed without touching its content name, while changing a string changes the name content has
 * to use.
 */
#include "engine/render/RenderTypes.h"

#include "engine/content/AssetCache.h"
#include "engine/content/AssetLoaders.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/FloatRangeCodec.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void RegisterRenderTypes() {
    // Later calls return at once, so more than one start-up path may call this. The flag is a
    // plain bool, so the calls must not overlap on different threads.
    static bool registered = false;
    if (registered) return;
    registered = true;

    TypeRegistry::Enum<ShaderKind>("ShaderKind", {{"Unlit", ShaderKind::Unlit},
                                                  {"Lit", ShaderKind::Lit},
                                                  {"Sand", ShaderKind::Sand},
                                                  {"Sprite", ShaderKind::Sprite}});
    // The nested Camera::ClearFlags gets a flat name of its own, as the string need not follow the
    // C++ scope.
    TypeRegistry::Enum<Camera::ClearFlags>("CameraClearFlags",
                                           {{"SolidColor", Camera::ClearFlags::SolidColor},
                                            {"Depth", Camera::ClearFlags::Depth},
                                            {"Nothing", Camera::ClearFlags::Nothing}});
    TypeRegistry::Enum<ParticleShapeType>("ParticleShapeType",
                                          {{"Sphere", ParticleShapeType::Sphere},
                                           {"Cone", ParticleShapeType::Cone},
                                           {"Box", ParticleShapeType::Box},
                                           {"Circle", ParticleShapeType::Circle}});
    TypeRegistry::Enum<ParticleSimulationSpace>(
        "ParticleSimulationSpace",
        {{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}});
    // Each Field pairs a content name with a member pointer, and the member's type comes from that
    // pointer. A new member needs its own Field line to be reachable by name.
    TypeRegistry::Struct<ParticleBurst>("ParticleBurst")
        .Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count);
    TypeRegistry::Struct<ParticleShape>("ParticleShape")
        .Field("type", &ParticleShape::type)
        .Field("radius", &ParticleShape::radius)
        .Field("angle", &ParticleShape::angle)
        .Field("boxSize", &ParticleShape::boxSize);
    TypeRegistry::Struct<ParticleCollision>("ParticleCollision")
        .Field("enabled", &ParticleCollision::enabled)
        .Field("bounce", &ParticleCollision::bounce)
        .Field("lifetimeLoss", &ParticleCollision::lifetimeLoss)
        .Field("radiusScale", &ParticleCollision::radiusScale)
        .Field("collidesWith", &ParticleCollision::collidesWith)
        .Field("sendCollisionMessages", &ParticleCollision::sendCollisionMessages);

    TypeRegistry::Asset<Material>("Material");
    // Renderer has a pure virtual Collect, so no bare one can be created, and it is entered as
    // abstract.
    TypeRegistry::Abstract<Renderer>("Renderer");
    TypeRegistry::Component<MeshFilter>("MeshFilter");
    TypeRegistry::Component<MeshRenderer>("MeshRenderer");
    TypeRegistry::Component<SpriteRenderer>("SpriteRenderer");
    TypeRegistry::Component<LineRenderer>("LineRenderer");
    TypeRegistry::Component<TrailRenderer>("TrailRenderer");
    TypeRegistry::Component<ParticleSystem>("ParticleSystem");
    TypeRegistry::Component<Camera>("Camera");
    TypeRegistry::Component<Light>("Light");

    // release() gives up the smart pointer's ownership, so the texture belongs to whoever called
    // the loader; an empty pointer comes out as null.
    AssetLoaders::Register(".png", [](const std::string& path, std::string& error) -> Object* {
        return Texture::Load(path, error).release();
    });
    // Hands over the function, not its result; the meshes are put in when the seeder is run on a
    // cache.
    AssetCache::AddSeeder(&BuiltinMeshes::InstallInto);
}

}  // namespace engine
