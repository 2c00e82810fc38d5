/*
 * Builds small levels in code and checks what a Level does with them: the holes it digs on its
 * first frame, how it passes digs and pointer rays to its sand planes, which eaters it reports,
 * how many balls it counts and how it treats trails. Apart from the trail test, the tests set
 * things up under an inactive root, call Activate to wake the Level, and then step the harness or
 * call the Level directly. The order matters, because the planes and the ball count are taken at
 * that wake-up and later changes are ignored. Drawn heights are read after a step, while the count
 * of changed vertices can be read straight after a dig.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ray.h"
#include "engine/core/Ref.h"
#include "engine/render/TrailRenderer.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerEating.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/GameManager.h"
#include "game/ui/PlayerSkin.h"
#include "tests/game/sand/SandFixture.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using game::Level;
using game::PlaneDeformer;
using game::ShapeData;
using game::ShapeType;
using testkit::AddSandPlane;
using testkit::HeightAt;
using testkit::SandPlaneSetup;

namespace {

// A level built in code: a root that stays inactive while its children and its Level are made,
// then comes alive the way an instantiated template does (Level's Awake first, then the planes').
class LevelTest : public sandtest::SandTest {
protected:
    // The root is switched off before the Level is added, so the Level does not wake here and a
    // test can still fill its lists and add children.
    LevelTest() {
        root = GameObject::Create("Level");
        root->SetActive(false);
        level = root->AddComponent<Level>();
    }

    // Planes share the fixture's grid and become children of the root in call order, which is the
    // order the Level lists and searches them in. A plane added after Activate is too late to be
    // listed.
    PlaneDeformer& Plane(float height = 0.0f, const char* name = "Sand") {
        SandPlaneSetup setup;
        setup.position = Vector3(0.0f, height, 0.0f);
        setup.parent = &root->transform();
        return AddSandPlane(grid.get(), setup, name);
    }

    Transform& Point(Vector3 position, const char* name = "Point") {
        GameObject* go = GameObject::Create(name, &root->transform());
        go->transform().SetPosition(position);
        return go->transform();
    }

    // Call this once the balls, planes and shapes are in place. The Level takes its planes and its
    // ball count at this moment.
    void Activate() { root->SetActive(true); }

    GameObject* root = nullptr;
    Level* level = nullptr;
};

// Point positions of the shape tests: an L from A over B to C.
const Vector3 kA(-4.0f, 0.0f, 0.0f);
const Vector3 kB(0.0f, 0.0f, 0.0f);
const Vector3 kC(0.0f, 0.0f, 4.0f);

// A place of the plane that a start shape should or should not have dug.
struct Probe {
    // Both coordinates should be multiples of 0.25, so that a grid vertex stands exactly there.
    float x, z;
    bool dug;
};

// One start shape, given by its kind and its points, with the places that tell whether it was dug
// correctly.
struct ShapeCase {
    const char* name;
    ShapeType type;
    // Indices into A, B, C; -1 is an entry whose object has been destroyed.
    std::vector<int> points;
    std::vector<Probe> probes;
};

// GoogleTest finds this overload through the type's namespace and prints the name when a case
// fails. Without it the report would show the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter to a fixture that already derives from the plain test
// class, so LevelTest can serve both TEST_F and TEST_P.
class StartShapeTest : public LevelTest, public ::testing::WithParamInterface<ShapeCase> {};

// The shape is listed before the Level wakes, waking alone must leave the sand untouched, and the
// first step must dig it.
TEST_P(StartShapeTest, DigsOnTheFirstFrame) {
    const ShapeCase c = GetParam();
    PlaneDeformer& plane = Plane();
    const Vector3 positions[] = {kA, kB, kC};
    ShapeData shape;
    shape.shapeType = c.type;
    shape.radiusOfShape = 1.0f;
    for (int index : c.points) {
        if (index >= 0) {
            shape.pointsInfo.emplace_back(&Point(positions[index]));
        } else {
            // The entry is stored while its object is alive and the object is destroyed
            // afterwards, which leaves a dead reference in the list rather than one that was empty
            // from the start.
            Transform& gone = Point(Vector3::Zero(), "Gone");
            shape.pointsInfo.emplace_back(&gone);
            engine::DestroyImmediate(&gone.gameObject());
        }
    }
    level->holesTomake.push_back(shape);
    Activate();
    EXPECT_EQ(plane.RecoveryChangedVertices(), 0) << "nothing is dug at creation";

    harness.Step();

    bool anyDug = false;
    for (const Probe& p : c.probes) {
        // Only the flat floor equals minY exactly. A probe on the sloping rim would read as not
        // dug, so probes have to lie on the floor or clear of the shape.
        const bool dug = HeightAt(plane, p.x, p.z) == plane.minY;
        EXPECT_EQ(dug, p.dug) << "at " << p.x << ", " << p.z;
        anyDug = anyDug || p.dug;
    }
    // When no probe expects a hole, the whole plane must be unchanged. This also catches a dig
    // that falls between the probes, such as a trench running straight from A to C past a
    // destroyed B.
    if (!anyDug) {
        EXPECT_EQ(plane.RecoveryChangedVertices(), 0);
    }
}

// A line needs two live neighbours in the list. With B destroyed neither segment is left, with C
// destroyed the trench from A to B remains, and a single point digs nothing. Circles treat their
// points one by one, so a dead entry costs only its own hole.
INSTANTIATE_TEST_SUITE_P(
    Shapes, StartShapeTest,
    ::testing::Values(
        ShapeCase{"LineOfOnePoint", ShapeType::Line, {0}, {{-4, 0, false}}},
        // Two trenches meeting at B; the inside of the L stays.
        ShapeCase{"LineOfThreePoints",
                  ShapeType::Line,
                  {0, 1, 2},
                  {{-2, 0, true}, {0, 0, true}, {0, 2, true}, {-4, 0, true}, {-2, 2, false}}},
        ShapeCase{"LineMissingItsMiddle",
                  ShapeType::Line,
                  {0, -1, 2},
                  {{-2, 0, false}, {0, 2, false}, {-4, 0, false}, {0, 4, false}}},
        ShapeCase{"LineMissingItsEnd", ShapeType::Line, {0, 1, -1}, {{-2, 0, true}, {0, 2, false}}},
        ShapeCase{"CirclesAtLivePoints",
                  ShapeType::Circle,
                  {0, -1, 2},
                  {{-4, 0, true}, {0, 4, true}, {0, 0, false}, {-2, 0, false}}},
        ShapeCase{"NoneDigsNothing", ShapeType::None, {0, 1, 2}, {{-4, 0, false}, {0, 0, false}}},
        ShapeCase{"NoPoints", ShapeType::Circle, {}, {{0, 0, false}}}));

// Both lists get a hole under each live entry, and a destroyed entry is passed over without
// stopping the rest.
TEST_F(LevelTest, StartHolesUncoverEveryListedBallAndEnemy) {
    PlaneDeformer& plane = Plane();
    GameObject* ball = GameObject::Create("Ball", &root->transform());
    ball->transform().SetPosition(Vector3(3.0f, 1.0f, 2.0f));
    GameObject* enemy = GameObject::Create("Enemy", &root->transform());
    enemy->transform().SetPosition(Vector3(-3.0f, 1.0f, -2.0f));
    GameObject* gone = GameObject::Create("Gone", &root->transform());
    level->playerBalls = {Ref<GameObject>(ball), Ref<GameObject>(gone)};
    level->pinkBallEnemies = {Ref<GameObject>(enemy)};
    engine::DestroyImmediate(gone);
    Activate();

    harness.Step();

    // Radius 1.5: the floor out to 1, half depth at 1.25, untouched at 1.5.
    EXPECT_EQ(HeightAt(plane, 3.0f, 2.0f), -4.0f);
    // This vertex is 1 m from the ball, which is two thirds of 1.5 and so the last one on the flat
    // floor.
    EXPECT_EQ(HeightAt(plane, 4.0f, 2.0f), -4.0f);
    EXPECT_NEAR(HeightAt(plane, 3.0f, 3.25f), -2.0f, 1e-4f);
    EXPECT_EQ(HeightAt(plane, 1.5f, 2.0f), 0.0f);
    EXPECT_EQ(HeightAt(plane, -3.0f, -2.0f), -4.0f);
    EXPECT_NEAR(HeightAt(plane, -4.25f, -2.0f), -2.0f, 1e-4f);
    // The destroyed ball stood at the root's origin, so untouched sand here shows that its entry
    // dug nothing. The two live holes are about 3.6 m away and cannot reach this vertex.
    EXPECT_EQ(HeightAt(plane, 0.0f, 0.0f), 0.0f);
}

// The dig points float at heights 5 and 9 while the planes lie at 0, -2 and -4. Only X and Z may
// matter, and the heights are compared in each plane's own space, so all three read -4.
TEST_F(LevelTest, EveryDigReachesEveryPlaneAtTheSameXAndZ) {
    PlaneDeformer& upper = Plane(0.0f, "Upper");
    PlaneDeformer& lower = Plane(-2.0f, "Lower");
    PlaneDeformer& hidden = Plane(-4.0f, "Hidden");
    Activate();
    // The plane is hidden after it has woken, so it is set up and listed but inactive when the
    // digs arrive.
    hidden.gameObject().SetActive(false);

    level->DoformMesh(Vector3(1.0f, 5.0f, 1.0f), 1.0f, 8.0f);
    level->DeformAlongLine(Vector3(-6.0f, 9.0f, -6.0f), Vector3(-6.0f, 9.0f, 6.0f), 1.0f, 8.0f);
    harness.Step();
    // The hidden plane must have kept the digs made while it was inactive. The step after it is
    // shown again lets them reach its drawn mesh.
    hidden.gameObject().SetActive(true);
    harness.Step();

    for (const PlaneDeformer* plane : {&upper, &lower, &hidden}) {
        EXPECT_EQ(HeightAt(*plane, 1.0f, 1.0f), -4.0f) << plane->gameObject().name();
        EXPECT_EQ(HeightAt(*plane, -6.0f, 3.0f), -4.0f) << plane->gameObject().name();
        EXPECT_EQ(HeightAt(*plane, 3.0f, 3.0f), 0.0f) << plane->gameObject().name();
    }
}

// The list is made once when the Level wakes. It includes a plane under an inactive child and
// leaves out one that joins the same root later.
TEST_F(LevelTest, PlanesAreFixedAtCreation) {
    PlaneDeformer& early = Plane(0.0f, "Early");
    GameObject* asleep = GameObject::Create("Asleep", &root->transform());
    asleep->SetActive(false);
    SandPlaneSetup setup;
    setup.parent = &asleep->transform();
    // Its parent stays inactive, so this plane is found by the Level but never wakes. A dig sent
    // to it has to be harmless and change no vertices.
    PlaneDeformer& neverSetUp = AddSandPlane(grid.get(), setup, "NeverSetUp");
    Activate();
    PlaneDeformer& late = Plane(0.0f, "Late");

    level->DoformMesh(Vector3::Zero(), 1.0f, 8.0f);

    ASSERT_EQ(level->sandPlanes().size(), 2u);
    // The order of the list is the order in the hierarchy, which pointer projection relies on as
    // well.
    EXPECT_EQ(level->sandPlanes()[0].get(), &early);
    EXPECT_EQ(level->sandPlanes()[1].get(), &neverSetUp);
    EXPECT_GT(early.RecoveryChangedVertices(), 0);
    EXPECT_EQ(neverSetUp.RecoveryChangedVertices(), 0);
    EXPECT_EQ(late.RecoveryChangedVertices(), 0);
}

// Two flat planes, A first in the hierarchy, and one ray.
struct ProjectionCase {
    const char* name;
    float heightA, heightB;
    // The first flag switches off only the component, the second the whole object. Either one must
    // make the projection pass over A.
    bool disableA, deactivateA;
    Vector3 origin, direction;
    // On a miss the expected point is zero, because the output is reset rather than left as it
    // was.
    bool hits;
    Vector3 expected;
};

void PrintTo(const ProjectionCase& c, std::ostream* os) {
    *os << c.name;
}

class ProjectionTest : public LevelTest, public ::testing::WithParamInterface<ProjectionCase> {};

// A is created before B, so it comes first in the hierarchy. It is switched off only after the
// Level has listed it, which means the check has to happen at the time of the query.
TEST_P(ProjectionTest, MeetsTheFirstUsablePlaneAheadOfTheRay) {
    const ProjectionCase c = GetParam();
    PlaneDeformer& a = Plane(c.heightA, "A");
    Plane(c.heightB, "B");
    Activate();
    if (c.disableA) a.SetEnabled(false);
    if (c.deactivateA) a.gameObject().SetActive(false);

    // The odd starting value shows that the call writes its output on a miss too. If it were left
    // alone, 7, 7, 7 would remain instead of zero.
    Vector3 world(7.0f, 7.0f, 7.0f);
    const bool hit = level->TryProjectPointer(engine::Ray(c.origin, c.direction), world);

    EXPECT_EQ(hit, c.hits);
    EXPECT_NEAR(world.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(world.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(world.z, c.expected.z, 1e-4f);
}

// In the slanted case the ray starts at height 4 and falls 2 for each 1 along X, so it meets
// height 0 at X 2. The last two cases miss both planes, one because it runs parallel to them and
// the other because both lie behind it.
INSTANTIATE_TEST_SUITE_P(
    Rays, ProjectionTest,
    ::testing::Values(
        ProjectionCase{"Down", 0, -10, false, false, {1, 10, 2}, {0, -1, 0}, true, {1, 0, 2}},
        ProjectionCase{"Slanted", 0, -10, false, false, {0, 4, 0}, {1, -2, 0}, true, {2, 0, 0}},
        // The first plane lies behind the origin: the next one is tried.
        ProjectionCase{
            "FromBelowTheFirst", 0, -10, false, false, {1, -5, 2}, {0, -1, 0}, true, {1, -10, 2}},
        // Hierarchy order wins over distance.
        ProjectionCase{
            "FirstNotNearest", 0, 5, false, false, {1, 10, 2}, {0, -1, 0}, true, {1, 0, 2}},
        ProjectionCase{"FirstDisabled", 0, 5, true, false, {1, 10, 2}, {0, -1, 0}, true, {1, 5, 2}},
        ProjectionCase{"FirstInactive", 0, 5, false, true, {1, 10, 2}, {0, -1, 0}, true, {1, 5, 2}},
        // The planes are infinite: far outside the rectangle still counts.
        ProjectionCase{"OutsideTheRectangle",
                       0,
                       -10,
                       false,
                       false,
                       {100, 10, 0},
                       {0, -1, 0},
                       true,
                       {100, 0, 0}},
        ProjectionCase{"Parallel", 0, -10, false, false, {0, 5, 0}, {1, 0, 0}, false, {0, 0, 0}},
        ProjectionCase{"Away", 0, -10, false, false, {0, 5, 0}, {0, 1, 0}, false, {0, 0, 0}}));

// With no planes to try, the result is false and the output still becomes zero.
TEST_F(LevelTest, ProjectionWithoutPlanesMisses) {
    Activate();
    Vector3 world(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(level->TryProjectPointer(engine::Ray(Vector3(0, 5, 0), Vector3::Down()), world));
    EXPECT_EQ(world, Vector3::Zero());
}

// The default-radius digs with and without a game manager.
struct DefaultRadiusCase {
    const char* name;
    // Without a manager the radius field below is not used by the test.
    bool manager;
    float radiusOfDeformation;
    // Vertices of the 0.25 m grid lowered by a hole at a point and by a trench 2 m long.
    int holeVertices, trenchVertices;
};

void PrintTo(const DefaultRadiusCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultRadiusTest : public LevelTest,
                          public ::testing::WithParamInterface<DefaultRadiusCase> {};

// The digs give no radius, so the number of lowered vertices reveals which one was used. The hole
// at Z -5 and the trench at Z 5 are far enough apart not to share vertices, so the trench's count
// is a plain difference.
TEST_P(DefaultRadiusTest, FollowsTheGameManager) {
    const DefaultRadiusCase c = GetParam();
    if (c.manager) {
        GameObject* go = GameObject::Create("GameManager");
        // The radius is set while the object is inactive, so it is already in place when the
        // manager wakes.
        go->SetActive(false);
        go->AddComponent<game::GameManager>()->radiusOfDeformation = c.radiusOfDeformation;
        go->SetActive(true);
    }
    PlaneDeformer& plane = Plane();
    Activate();

    level->DoformMesh(Vector3(0, 0, -5));
    const int hole = plane.RecoveryChangedVertices();
    level->DeformAlongLine(Vector3(-1, 0, 5), Vector3(1, 0, 5));

    EXPECT_EQ(hole, c.holeVertices);
    EXPECT_EQ(plane.RecoveryChangedVertices() - hole, c.trenchVertices);
}

// At 2 m the radius spans 8 cells and 193 vertices lie strictly inside the circle. The trench is 8
// cells longer, and each extra column adds 15 vertices, giving 193 + 120 = 313. At 1.4 m the same
// sum is 97 + 8 * 11 = 185.
INSTANTIATE_TEST_SUITE_P(Radii, DefaultRadiusTest,
                         ::testing::Values(
                             // Only the vertices on the stroke itself are nearer than 0.25.
                             DefaultRadiusCase{"ManagerQuarterMetre", true, 0.25f, 1, 9},
                             DefaultRadiusCase{"ManagerTwoMetres", true, 2.0f, 193, 313},
                             DefaultRadiusCase{"NoManagerDigs1Point4", false, 0.0f, 97, 185}));

GameObject& Ball(GameObject& parent, const char* name) {
    return *GameObject::Create(name, &parent.transform());
}

// The list decides the order: B comes first although A was created earlier. The plain ball and the
// destroyed one add nothing, and the skinned object is not listed.
TEST_F(LevelTest, HungryPlayersAreTheListedBallsEaters) {
    GameObject& a = Ball(*root, "A");
    game::PlayerEating* eaterA = a.AddComponent<game::PlayerEating>();
    GameObject& b = Ball(*root, "B");
    // This eater sits on a child of the listed ball, so the search has to go below the ball
    // itself.
    game::PlayerEating* eaterB = Ball(b, "Body").AddComponent<game::PlayerEating>();
    GameObject& plain = Ball(*root, "Plain");
    Ball(*root, "Skinned").AddComponent<game::PlayerSkin>();
    GameObject* gone = &Ball(*root, "Gone");
    // B twice and A again: each eater once, in list order.
    level->playerBalls = {Ref<GameObject>(&b), Ref<GameObject>(gone), Ref<GameObject>(&plain),
                          Ref<GameObject>(&a), Ref<GameObject>(&b)};
    engine::DestroyImmediate(gone);
    Activate();

    const std::vector<Ref<game::PlayerEating>> eaters = level->GetHungryPlayers();

    ASSERT_EQ(eaters.size(), 2u);
    EXPECT_EQ(eaters[0].get(), eaterB);
    EXPECT_EQ(eaters[1].get(), eaterA);
}

// The listed ball has no eater, so the search moves on to the whole level. A candidate needs an
// eater and a skin, must be active and must not be eatable; each rejected object breaks one of
// these conditions.
TEST_F(LevelTest, HungryPlayersFallBackToSkinnedEatersThatAreNotEdible) {
    GameObject& listed = Ball(*root, "Listed");
    GameObject& skinned = Ball(*root, "Skinned");
    game::PlayerEating* expected = skinned.AddComponent<game::PlayerEating>();
    skinned.AddComponent<game::PlayerSkin>();
    GameObject& edible = Ball(*root, "Edible");
    edible.AddComponent<game::PlayerEating>();
    edible.AddComponent<game::PlayerSkin>();
    edible.AddComponent<game::Eatable>();
    Ball(*root, "Bare").AddComponent<game::PlayerEating>();
    GameObject& asleep = Ball(*root, "Asleep");
    asleep.AddComponent<game::PlayerEating>();
    asleep.AddComponent<game::PlayerSkin>();
    asleep.SetActive(false);
    // The group between the root and this ball shows that the search goes deeper than direct
    // children. Results follow the hierarchy, so it comes second.
    GameObject& nested = Ball(Ball(*root, "Group"), "Nested");
    game::PlayerEating* second = nested.AddComponent<game::PlayerEating>();
    nested.AddComponent<game::PlayerSkin>();
    level->playerBalls = {Ref<GameObject>(&listed)};
    Activate();

    const std::vector<Ref<game::PlayerEating>> eaters = level->GetHungryPlayers();

    ASSERT_EQ(eaters.size(), 2u);
    EXPECT_EQ(eaters[0].get(), expected);
    EXPECT_EQ(eaters[1].get(), second);
}

// Neither the empty list nor the search through the level finds an eater, and the result is an
// empty list.
TEST_F(LevelTest, HungryPlayersOfALevelWithoutEatersAreNone) {
    Ball(*root, "Plain");
    Activate();
    EXPECT_TRUE(level->GetHungryPlayers().empty());
}

struct TotalBallsCase {
    const char* name;
    int listed;
    int expected;
};

void PrintTo(const TotalBallsCase& c, std::ostream* os) {
    *os << c.name;
}

class TotalBallsTest : public LevelTest, public ::testing::WithParamInterface<TotalBallsCase> {};

// The count is taken when the Level wakes, so emptying the list afterwards must not change it.
TEST_P(TotalBallsTest, CountsTheListedBallsAtCreation) {
    for (int i = 0; i < GetParam().listed; ++i)
        level->playerBalls.emplace_back(&Ball(*root, "Ball"));
    Activate();
    // Later changes of the list do not count.
    level->playerBalls.clear();
    EXPECT_EQ(level->TotalBalls(), GetParam().expected);
}

// An empty list counts as one ball, so the total does not drop to zero.
INSTANTIATE_TEST_SUITE_P(Lists, TotalBallsTest,
                         ::testing::Values(TotalBallsCase{"NoneListedCountsAsOne", 0, 1},
                                           TotalBallsCase{"One", 1, 1},
                                           TotalBallsCase{"Three", 3, 3}));

// This test needs a root that is already live, so it replaces the fixture's. The level pointer
// still refers to the destroyed one and must not be used here.
TEST_F(LevelTest, TrailsAreStoppedAndClearedAtCreation) {
    // A live level root whose trail has drawn a streak before the Level arrives.
    engine::DestroyImmediate(root);
    root = GameObject::Create("Level");
    GameObject& mover = Ball(*root, "Mover");
    auto* trail = mover.AddComponent<engine::TrailRenderer>();
    GameObject& asleep = Ball(*root, "Asleep");
    auto* sleepingTrail = asleep.AddComponent<engine::TrailRenderer>();
    // A trail on an inactive child has to be stopped as well, so the Level's search must include
    // inactive objects.
    asleep.SetActive(false);
    for (int i = 0; i < 5; ++i) {
        mover.transform().SetPosition(Vector3(static_cast<float>(i), 0.0f, 0.0f));
        harness.Step();
    }
    // Without a streak drawn beforehand, the zero count at the end would prove nothing.
    ASSERT_GT(trail->positionCount(), 1);

    // The root is active, so the Level wakes inside this call and deals with the trails at once.
    root->AddComponent<Level>();
    // Another move and frame would add points if the trail were still emitting.
    mover.transform().SetPosition(Vector3(9.0f, 0.0f, 0.0f));
    harness.Step();

    for (const engine::TrailRenderer* t : {trail, sleepingTrail}) {
        EXPECT_FALSE(t->emitting());
        EXPECT_FALSE(t->enabled());
        EXPECT_EQ(t->positionCount(), 0);
    }
}

}  // namespace
