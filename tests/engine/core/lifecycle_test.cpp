// The component lifecycle, deferred destroy and handles, pinned by a component that records what it
// receives.
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::App;
using engine::AppOptions;
using engine::Node;

// Points at the running test's journal and is null between tests. The app is destroyed after
// TearDown, so callbacks that arrive then find null and are dropped instead of recorded.
std::vector<std::string>* g_journal = nullptr;

// Writes each callback it receives to the journal as "id.Callback", so a test can compare the
// exact order across several components.
class Recorder : public engine::Component {
public:
    explicit Recorder(std::string id) : _id(std::move(id)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        // Throws after the note is made, so a failed Update still shows in the journal.
        if (throwInUpdate) {
            throw std::runtime_error("boom");
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    bool throwInUpdate = false;

private:
    void Note(const char* what) {
        if (g_journal) {
            g_journal->push_back(_id + "." + what);
        }
    }
    std::string _id;
};

// Member order matters: the scene is looked up only once the app has been built.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &journal; }
    void TearDown() override { g_journal = nullptr; }
    // Hands over what was recorded and leaves the journal empty, so the next check sees only what
    // came after this one.
    std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }

    std::vector<std::string> journal;
    App app{AppOptions{.headless = true}};
    engine::Scene& scene = engine::Scenes::Active();
};

TEST_F(LifecycleTest, StartRunsBeforeTheFirstUpdateAndAfterAwakeAndEnable) {
    Node& n = scene.CreateNode("a");
    n.AddComponent<Recorder>("a");
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    // Frame 1: 1/60 s accrues no fixed step (0.02 s), so Start comes with the update phase.
    app.Frame();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    app.Frame();
    // Two frames add up to 2/60 = 0.033 s, which covers one fixed step of 0.02 s. It runs ahead of
    // Update.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsBuiltInAScopeWakeTogetherWhenItEnds) {
    {
        const engine::BuildScope scope;
        scene.CreateNode("a").AddComponent<Recorder>("a");
        scene.CreateNode("b").AddComponent<Recorder>("b");
        EXPECT_TRUE(journal.empty());
    }
    // Each component gets both its calls before the next one wakes, in the order they were added.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
    Node& parent = scene.CreateNode("p");
    parent.SetActive(false);
    Node& child = parent.AddChild("c");
    auto& rec = child.AddComponent<Recorder>("c");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(rec.IsActiveAndEnabled());
    parent.SetActive(true);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent.SetActive(false);
    // Awake belongs to the first activation alone; from then on, switching the parent only enables
    // and disables.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"c.OnDisable"}));
    app.Frame();
    EXPECT_TRUE(TakeJournal().empty()) << "an inactive component neither starts nor updates";
}

TEST_F(LifecycleTest, DisabledBeforeStartStartsOnlyWhenEnabledAgain) {
    auto& rec = scene.CreateNode("a").AddComponent<Recorder>("a");
    rec.SetEnabled(false);
    app.Frame();
    // Awake and OnEnable came at once from AddComponent, before the component was disabled. The
    // frame adds nothing, so Start is still owed.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    rec.SetEnabled(true);
    app.Frame();
    // By this second frame a fixed step is due, so Start runs before FixedUpdate and not just
    // before Update.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredButHandlesReadGoneAtOnce) {
    Node& parent = scene.CreateNode("p");
    Node& child = parent.AddChild("c");
    auto& p = parent.AddComponent<Recorder>("p");
    auto& c = child.AddComponent<Recorder>("c");
    // Gets Start out of the way, so that what is recorded later comes from the destruction alone.
    app.Frame();
    TakeJournal();

    const engine::Ref<Recorder> pRef(p);
    const engine::Ref<Node> childRef(child);
    // Marks the whole subtree: the child's handle reads gone too, although only the parent was
    // named. The objects themselves last until the end of the frame.
    engine::Destroy(parent);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(journal.empty()) << "callbacks wait for the end of the frame";
    (void)c;

    app.Frame();
    // No update after the request; disables parent-first, destroys children-first.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "c.OnDestroy", "p.OnDestroy"}));
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsItsNode) {
    Node& n = scene.CreateNode("n");
    auto& a = n.AddComponent<Recorder>("a");
    n.AddComponent<Recorder>("b");
    app.Frame();
    TakeJournal();
    engine::Destroy(a);
    app.Frame();
    // The doomed component gets no updates in this frame, and its own two callbacks come only
    // after the other's LateUpdate.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"b.FixedUpdate", "b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(n.ComponentCount(), 1u);
    // With the first recorder gone, "b" has moved up to index 0 and is the one found by type.
    EXPECT_EQ(n.GetComponent<Recorder>(), &n.ComponentAt(0));
}

TEST_F(LifecycleTest, AnExceptionInOneUpdateLeavesTheOthersAndTheNextFrame) {
    auto& bad = scene.CreateNode("Bad").AddComponent<Recorder>("bad");
    scene.CreateNode("Good").AddComponent<Recorder>("good");
    bad.throwInUpdate = true;
    const engine::log::Capture capture;
    app.Frame();
    // A second frame shows that a component which threw is not switched off: it throws again and
    // is logged again.
    app.Frame();
    const auto lines = TakeJournal();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "good.Update"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "bad.LateUpdate"), 2) << "only the failing callback ends";
    EXPECT_EQ(capture.Count("'Bad'", engine::log::Level::Error), 2u);
    EXPECT_TRUE(capture.Contains("boom"));
}

// Follows a handle every frame without checking it first, as a careless game script would.
class Follower : public engine::Component {
public:
    void Update() override { GetNode().SetLocalPosition(target->LocalPosition()); }
    engine::Ref<Node> target;
};

TEST_F(LifecycleTest, UsingAGoneRefThrowsAndTheBoundaryNamesTheNode) {
    Node& target = scene.CreateNode("Target");
    auto& follower = scene.CreateNode("Camera").AddComponent<Follower>();
    follower.target = &target;
    const engine::Ref<Node> ref(target);
    app.Frame();

    engine::Destroy(target);
    // Access is refused as soon as Destroy is called, before any frame has removed the node. A
    // handle that was never set throws in the same way.
    EXPECT_THROW((void)ref->Name(), engine::GoneObjectError);
    EXPECT_THROW((void)*ref, engine::GoneObjectError);
    EXPECT_THROW((void)engine::Ref<Node>()->Name(), engine::GoneObjectError);
    const engine::log::Capture capture;
    app.Frame();
    app.Frame();
    // One error for each frame, naming the node whose Update failed and not the one that is gone.
    EXPECT_EQ(capture.Count("Update of 'Camera'", engine::log::Level::Error), 2u);
    EXPECT_TRUE(capture.Contains("check `if (ref)`"));
}

TEST_F(LifecycleTest, FindingComponentsInChildrenSkipsInactiveUnlessAsked) {
    Node& root = scene.CreateNode("root");
    Node& off = root.AddChild("off");
    off.SetActive(false);
    auto& hidden = off.AddComponent<Recorder>("hidden");
    std::vector<Recorder*> found;
    root.GetComponentsInChildren(found);
    EXPECT_TRUE(found.empty());
    // The second argument asks for inactive nodes as well; without it the component under "off"
    // was passed over.
    root.GetComponentsInChildren(found, true);
    EXPECT_EQ(found, (std::vector<Recorder*>{&hidden}));
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &hidden);
    // Finding by path has no such filter: it returns the inactive node.
    EXPECT_EQ(scene.Find("root/off"), &off);
}

}  // namespace
