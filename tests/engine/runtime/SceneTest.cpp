// Lifecycle and frame order of scene objects and components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Scene.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Scene;

// Records every callback it gets as "name.Callback".
class Recorder : public engine::Cloneable<Recorder> {
 public:
  // The log is borrowed and must outlive every recorder that writes to it, including during the
  // scene's teardown.
  Recorder(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void Update() override { Add("Update"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }

  // Recorders of different objects can share one log, which is what makes the order between
  // objects visible. A clone writes to the same log under the same name.
  std::vector<std::string>* log;
  std::string name;

 private:
  void Add(const char* what) { log->push_back(name + "." + what); }
};

// Keeps the matching entries in their order. The leading dot in a suffix matters: ".Update" leaves
// out "r.FixedUpdate" and "r.LateUpdate", which a plain "Update" would let in. A suffix may also
// carry the name, as "d.OnEnable" does.
std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& l : log)
    if (l.ends_with(suffix)) out.push_back(l);
  return out;
}

TEST(Scene, CallOrderIsCreationOrderDepthFirstThenComponentOrder) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  GameObject& a = scene.CreateObject("a");
  GameObject& b = scene.CreateObject("b");
  // Created last but under a, so it is updated before the root b. The order in which the
  // components are added below differs on purpose from the expected one, so that insertion order
  // across objects cannot pass for tree order.
  GameObject& a1 = scene.CreateObject("a1", &a);
  b.AddComponent<Recorder>(&log, "b");
  a1.AddComponent<Recorder>(&log, "a1");
  a.AddComponent<Recorder>(&log, "a.first");
  a.AddComponent<Recorder>(&log, "a.second");
  scene.RunFrame(1 / 60.0f);
  EXPECT_EQ(Only(log, ".Update"),
            (std::vector<std::string>{"a.first.Update", "a.second.Update", "a1.Update", "b.Update"}));
}

TEST(Scene, AwakeAndOnEnableAtOnceStartBeforeFirstFixedUpdate) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  o.AddComponent<Recorder>(&log, "r");
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  // A frame of 0.02 s is exactly one fixed step, hence the single FixedUpdate in the expected
  // list.
  scene.RunFrame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update",
                                           "r.LateUpdate"}));
}

// A component that is only data for others.
class DataOnly final : public Recorder {
 public:
  using Recorder::Recorder;
  // Returning false keeps the component out of Start and the frame passes; activation callbacks
  // still reach it.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }
};

TEST(Scene, DataOnlyComponentsGetActivationButNoStartOrFrameCallbacks) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  o.AddComponent<DataOnly>(&log, "d");
  o.AddComponent<Recorder>(&log, "r");
  scene.RunFrame(0.02f);
  // Deactivating the object here is what produces the OnDisable checked below.
  o.SetActive(false);
  EXPECT_EQ(Only(log, ".Update"), std::vector<std::string>{"r.Update"});
  EXPECT_EQ(Only(log, ".Start"), std::vector<std::string>{"r.Start"});
  EXPECT_EQ(Only(log, "d.OnEnable"), std::vector<std::string>{"d.OnEnable"});
  EXPECT_EQ(Only(log, "d.OnDisable"), std::vector<std::string>{"d.OnDisable"});
}

TEST(Scene, InactiveObjectWaitsAndOnEnableRunsOnEveryActivation) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  GameObject& parent = scene.CreateObject("p", nullptr, false);
  // The child is active in itself, but its inactive parent holds it back: Awake runs when the
  // component is added, while OnEnable waits for the whole chain to be active.
  GameObject& child = scene.CreateObject("c", &parent);
  child.AddComponent<Recorder>(&log, "c");
  scene.RunFrame(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake"}));
  parent.SetActive(true);
  parent.SetActive(false);
  parent.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
  scene.RunFrame(0.02f);
  // Two activations came before this frame, yet Start runs once, because it belongs to the
  // component's first frame and not to an activation.
  EXPECT_EQ(Only(log, ".Start").size(), 1u);
}

TEST(Scene, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  scene.CreateObject("o").AddComponent<Recorder>(&log, "r");
  for (int i = 0; i < 60; ++i) scene.RunFrame(1 / 60.0f);
  EXPECT_EQ(Only(log, ".FixedUpdate").size(), 50u);  // one second of 0.02 s steps
  // Cleared so that the counts below cover only the frames at time scale zero.
  log.clear();
  scene.GetTime().SetTimeScale(0);
  for (int i = 0; i < 30; ++i) scene.RunFrame(1 / 60.0f);
  EXPECT_TRUE(Only(log, ".FixedUpdate").empty());
  EXPECT_EQ(Only(log, ".Update").size(), 30u);
  EXPECT_NEAR(scene.GetTime().Now(), 1.0, 1e-5);
  // Unscaled time went on through all 90 frames, 90 / 60 = 1.5 s, while game time stood still
  // after the first 60.
  EXPECT_NEAR(scene.GetTime().UnscaledNow(), 1.5, 1e-5);
}

TEST(Scene, DestroyIsDeferredToTheEndOfTheFrameAndDelayedDestroyWaitsScaledTime) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  o.AddComponent<Recorder>(&log, "o");
  GameObject& later = scene.CreateObject("later");
  later.AddComponent<Recorder>(&log, "later");
  // The liveness records are held apart from the objects, so they can still be read once the
  // references o and later no longer refer to anything.
  auto oLife = o.Liveness();
  auto laterLife = later.Liveness();
  scene.Destroy(o);
  scene.Destroy(later, 0.5f);
  EXPECT_TRUE(oLife->alive);
  // Ends the undelayed object and brings the other to 0.1 s of its 0.5 s delay; the four frames
  // further down supply the remaining 0.4 s.
  scene.RunFrame(0.1f);
  EXPECT_FALSE(oLife->alive);
  EXPECT_TRUE(laterLife->alive);
  const auto onO = Only(log, "o.OnDestroy");
  EXPECT_EQ(onO.size(), 1u);
  for (int i = 0; i < 4; ++i) scene.RunFrame(0.1f);
  EXPECT_FALSE(laterLife->alive);
  EXPECT_EQ(scene.RootCount(), 0u);
  // OnDisable comes before OnDestroy, and nothing is called after.
  const auto tail = std::vector<std::string>(log.end() - 2, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"later.OnDisable", "later.OnDestroy"}));
}

TEST(Scene, InstantiateCopiesTheTemplateTreeAndRunsAwakeThenOnEnable) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  GameObject& prefab = scene.CreateTemplate("Carrot");
  prefab.SetTag("Collectable1");
  prefab.SetLayer(9);
  prefab.GetTransform().SetLocalScale({2, 2, 2});
  prefab.AddComponent<Recorder>(&log, "carrot");
  // A child made under a template belongs to the template too, and is copied along with it.
  GameObject& leaf = scene.CreateObject("Leaf", &prefab);
  leaf.GetTransform().SetLocalPosition({0, 1, 0});
  EXPECT_TRUE(log.empty()) << "templates are never called";

  GameObject& copy = scene.Instantiate(prefab, {5, 0, 5}, engine::Quat::Identity());
  EXPECT_EQ(log, (std::vector<std::string>{"carrot.Awake", "carrot.OnEnable"}));
  EXPECT_EQ(copy.Tag(), "Collectable1");
  EXPECT_EQ(copy.Layer(), 9);
  ASSERT_EQ(copy.ChildCount(), 1u);
  // The leaf's local height of 1 is doubled by the copied root scale, so it stands 2 above the
  // copy's position: {5, 0 + 2, 5}.
  EXPECT_EQ(copy.Child(0).GetTransform().Position(), (engine::Vec3{5, 2, 5}));
  // The copy has a component of its own, so changing it leaves the template's untouched.
  EXPECT_NE(copy.GetComponent<Recorder>(), prefab.GetComponent<Recorder>());
}

class Thrower : public Component {
 public:
  void Update() override { throw std::runtime_error("boom"); }
};

TEST(Scene, AnExceptionEndsOnlyThatCallback) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  scene.CreateObject("bad").AddComponent<Thrower>();
  // Created after the throwing object and so called after it: both of its updates show that the
  // pass went on past the exception, in each of the two frames.
  scene.CreateObject("good").AddComponent<Recorder>(&log, "good");
  scene.RunFrame(0.02f);
  scene.RunFrame(0.02f);
  EXPECT_EQ(Only(log, ".Update").size(), 2u);
}

// Adds a component and an object while Update runs: neither is called in that pass.
class Spawner : public Component {
 public:
  explicit Spawner(std::vector<std::string>* log) : log(log) {}
  void Update() override {
    // Without this flag every frame would spawn another object, and the counts of one in the test
    // below would not hold.
    if (done) return;
    done = true;
    GetScene().CreateObject("spawned").AddComponent<Recorder>(log, "spawned");
  }
  std::vector<std::string>* log;
  bool done = false;
};

TEST(Scene, ObjectsMadeDuringAPassStartNextFrame) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  scene.CreateObject("s").AddComponent<Spawner>(&log);
  scene.RunFrame(0.02f);
  // Awake and OnEnable ran inside the spawner's Update. The new component missed not only that
  // pass but also the LateUpdate of the same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable"}));
  scene.RunFrame(0.02f);
  EXPECT_EQ(Only(log, ".Start").size(), 1u);
  EXPECT_EQ(Only(log, ".Update").size(), 1u);
}

TEST(Scene, FindObjectOfTypeSkipsInactiveUnlessAsked) {
  std::vector<std::string> log;  // outlives the scene, whose teardown still calls back
  Scene scene;
  GameObject& hidden = scene.CreateObject("hidden", nullptr, false);
  auto& inactive = hidden.AddComponent<Recorder>(&log, "x");
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(), nullptr);
  // Passing true includes inactive objects in the search.
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(true), &inactive);
  hidden.SetActive(true);
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(), &inactive);
  EXPECT_EQ(scene.FindObject("hidden"), &hidden);
}

TEST(Transform, WorldAndLocalFollowTheParentChain) {
  Scene scene;
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = scene.CreateObject("child", &parent);
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  child.GetTransform().SetLocalPosition({0, 0, 1});  // forward of the parent
  const engine::Vec3 p = child.GetTransform().Position();
  EXPECT_NEAR(p.x, 12, 1e-5);  // yaw 90 turns forward (+Z) to right (+X), scaled by 2
  EXPECT_NEAR(p.z, 0, 1e-5);
  EXPECT_NEAR(child.GetTransform().EulerAngles().y, 90, 1e-3);

  // The way back: the world offset from the parent is (0, 0, 4). Undoing the yaw of 90 turns +Z
  // into -X, and dividing by the scale of 2 gives a local x of -2.
  child.GetTransform().SetPosition({10, 0, 4});
  const engine::Vec3 local = child.GetTransform().LocalPosition();
  EXPECT_NEAR(local.x, -2, 1e-5);
  EXPECT_NEAR(local.z, 0, 1e-5);

  // Moving the parent must raise the child's revision although the child's local values stay the
  // same; code that compares a remembered revision would otherwise miss the change of world
  // position.
  const std::uint64_t before = child.GetTransform().Revision();
  // The move follows the world's x axis, not the parent's turned one, so the child's world x goes
  // from 10 to 11.
  parent.GetTransform().Translate({1, 0, 0});
  EXPECT_GT(child.GetTransform().Revision(), before);

  // Passing true keeps the world placement: position and scale are rewritten as local values
  // without the parent, so x stays 11 and the inherited scale of 2 becomes the child's own.
  child.SetParent(nullptr, true);
  EXPECT_NEAR(child.GetTransform().Position().x, 11, 1e-4);
  EXPECT_NEAR(child.GetTransform().LossyScale().x, 2, 1e-5);
}

TEST(Transform, EulerAnglesRoundTrip) {
  // Angles come back from 0 upwards: a yaw of 270 must return as 270, not as the equal turn of
  // -90.
  for (const engine::Vec3 e : {engine::Vec3{0, 0, 0}, {0, 90, 0}, {0, 270, 0}, {30, 45, 10}, {0, 180, 0}}) {
    const engine::Vec3 back = engine::Quat::Euler(e).EulerAngles();
    EXPECT_NEAR(back.x, e.x, 1e-2);
    EXPECT_NEAR(back.y, e.y, 1e-2);
    EXPECT_NEAR(back.z, e.z, 1e-2);
  }
}

}  // namespace
