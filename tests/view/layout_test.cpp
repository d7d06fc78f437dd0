/*
 * Parameterized layout tests that build a view tree under a size proposal, then check the tree's
 * reported size and the frame each probed child received. Probes wraps views so that layout
 * reports the frame each one gets. LayoutCase bundles a builder, a proposal and the expected
 * results, and each instantiation feeds one case to ProposalGivesFrames. Separate tests cover
 * first-baseline alignment, text wrapping and scroll offsets kept in HostState between builds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "view/text.h"
#include "view/text_frame.h"
#include "view/tree.h"

namespace velbrin::view {
namespace {

// Records the frame each probed view is given.
struct Probes {
    // There are eight slots, each preset to {-1,-1,-1,-1}. A probe that layout never reaches keeps
    // that value and fails its comparison.
    std::vector<Rect> frames = std::vector<Rect>(8, Rect{-1, -1, -1, -1});
    // The callback writes the frame that layout assigns to slot i. Several probes may appear in
    // one view.
    View operator()(int i, const View& v) {
        return v.probe([this, i](Rect r) { frames[static_cast<std::size_t>(i)] = r; });
    }
};

// A fixed-size fill used where a child should not grow or shrink.
View block(double w, double h) {
    return Fill(kBlack).frame(w, h);
}
// A fill with no frame, so it takes whatever size it is offered.
View stretchy() {
    return Fill(kBlack);
}

// `frames` lists expected frames by probe index. Only that many probes are checked.
struct LayoutCase {
    std::string name;
    std::function<View(Probes&)> make;
    Proposal proposal;
    Size size;
    std::vector<Rect> frames;
};

// GoogleTest uses this to print a parameter, so a failure names the case instead of dumping bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// Builds once and compares the tree size with each listed probe frame. The message prints the
// actual frame for easy diffing.
TEST_P(Layout, ProposalGivesFrames) {
    const LayoutCase& c = GetParam();
    Probes p;
    const Tree tree = Tree::build(c.make(p), c.proposal);
    EXPECT_EQ(tree.size(), c.size);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        EXPECT_EQ(p.frames[i], c.frames[i]) << "probe " << i << ": got " << p.frames[i].x << "," << p.frames[i].y << " "
                                            << p.frames[i].width << "x" << p.frames[i].height;
    }
}

// w200 offers a width of 200 and leaves the height open; box200 offers both dimensions.
const Proposal w200{200.0, std::nullopt};
const Proposal box200{200.0, 100.0};

INSTANTIATE_TEST_SUITE_P(
    Stacks, Layout,
    ::testing::Values(
        LayoutCase{"column keeps spacing and leading alignment",
                   [](Probes& p) {
                       // The second child starts at 20 + 10 = 30. The column is 60 wide (the
                       // widest child) and 20 + 10 + 10 = 40 high.
                       return VStack(HAlign::Leading, 10, {p(0, block(40, 20)), p(1, block(60, 10))});
                   },
                   w200,
                   {60, 40},
                   {{0, 0, 40, 20}, {0, 30, 60, 10}}},
        LayoutCase{"column centres and trails",
                   [](Probes& p) {
                       // In the 60-wide column the 40-wide block is centred at x 10. The inner
                       // trailing column starts at y 30, and its 10-wide block sits at 60 − 10 =
                       // 50.
                       return VStack(HAlign::Center, 0,
                                     {p(0, block(40, 20)), p(1, block(60, 10)),
                                      VStack(HAlign::Trailing, 0, {p(2, block(10, 5)), block(60, 5)})});
                   },
                   w200,
                   {60, 40},
                   {{10, 0, 40, 20}, {0, 20, 60, 10}, {50, 30, 10, 5}}},
        LayoutCase{"empty views take no room and no spacing",
                   [](Probes& p) {
                       // The empty view adds no gap, so the second block sits at 20 + 10 = 30, not
                       // 40.
                       return VStack(HAlign::Leading, 10, {p(0, block(40, 20)), View(), p(1, block(40, 10))});
                   },
                   w200,
                   {40, 40},
                   {{0, 0, 40, 20}, {0, 30, 40, 10}}},
        LayoutCase{"a spacer takes what the row leaves",
                   [](Probes& p) {
                       // The blocks use 100 of 200, so the spacer takes 100 at x 40. Centred in a
                       // row 20 high, the spacer (height 0) sits at y 10 and the 10-high block at
                       // y 5.
                       return HStack(VAlign::Center, 0, {p(0, block(40, 20)), p(1, Spacer()), p(2, block(60, 10))});
                   },
                   w200,
                   {200, 20},
                   {{0, 0, 40, 20}, {40, 10, 100, 0}, {140, 5, 60, 10}}},
        LayoutCase{"a spacer keeps its minimum when the row is full",
                   [](Probes& p) {
                       // 120 + 20 + 120 = 260 exceeds the 200 offered. The row reports 260 rather
                       // than squeezing the spacer, and the second block lands at 140.
                       return HStack(VAlign::Top, 0, {p(0, block(120, 10)), Spacer(20), p(1, block(120, 10))});
                   },
                   w200,
                   {260, 10},
                   {{0, 0, 120, 10}, {140, 0, 120, 10}}},
        LayoutCase{"texts beside a spacer keep their natural width while they fit",
                   [](Probes& p) {
                       // The texts keep 120 and 40, the spacer takes the 40 left, and the second
                       // child starts at 160.
                       return HStack(VAlign::Top, 0,
                                     {p(0, stretchy().frame({.maxWidth = 120, .height = 4})), Spacer(),
                                      p(1, stretchy().frame({.maxWidth = 40, .height = 4}))});
                   },
                   w200,
                   {200, 4},
                   {{0, 0, 120, 4}, {160, 0, 40, 4}}},
        LayoutCase{"flexible children share the row equally",
                   [](Probes& p) {
                       // Two gaps of 10 leave 180, shared as 60 each at x 0, 70 and 140.
                       return HStack(VAlign::Top, 10,
                                     {p(0, stretchy().frame({.height = 4})), p(1, stretchy().frame({.height = 4})),
                                      p(2, stretchy().frame({.height = 4}))});
                   },
                   w200,
                   {200, 4},
                   {{0, 0, 60, 4}, {70, 0, 60, 4}, {140, 0, 60, 4}}},
        LayoutCase{"the least flexible child is served first",
                   [](Probes& p) {
                       // The 20–30 child is served first and gets 30 from its equal share of 100.
                       // The other then gets 170, capped at 150, so the row is 180 wide.
                       return HStack(VAlign::Top, 0,
                                     {p(0, stretchy().frame({.maxWidth = 150, .height = 4})),
                                      p(1, stretchy().frame({.minWidth = 20, .maxWidth = 30, .height = 4}))});
                   },
                   w200,
                   {180, 4},
                   {{0, 0, 150, 4}, {150, 0, 30, 4}}},
        LayoutCase{"higher layout priority is served before flexibility",
                   [](Probes& p) {
                       // The priority-1 child is offered 200 minus the 10 its sibling needs at
                       // least, giving 190. The sibling keeps its minimum of 10.
                       return HStack(VAlign::Top, 0,
                                     {p(0, stretchy().frame({.minWidth = 10, .height = 4})),
                                      p(1, stretchy().frame({.height = 4}).layoutPriority(1))});
                   },
                   w200,
                   {200, 4},
                   {{0, 0, 10, 4}, {10, 0, 190, 4}}},
        LayoutCase{"overlay stack aligns every child",
                   [](Probes& p) {
                       // The stack takes its largest child's 50 × 40. Bottom-trailing places the
                       // 10 × 10 block at (40, 30).
                       return ZStack(Alignment::bottomTrailing, {p(0, block(50, 40)), p(1, block(10, 10))});
                   },
                   w200,
                   {50, 40},
                   {{0, 0, 50, 40}, {40, 30, 10, 10}}}));

INSTANTIATE_TEST_SUITE_P(
    Modifiers, Layout,
    ::testing::Values(
        LayoutCase{"padding per edge",
                   [](Probes& p) {
                       // The numbers read as top, leading, bottom, trailing: x = 14, y = 14, width
                       // 200 − 14 − 18 = 168, height 100 − 14 − 16 = 70.
                       return p(0, stretchy()).padding({14, 14, 16, 18});
                   },
                   box200,
                   {200, 100},
                   {{14, 14, 168, 70}}},
        LayoutCase{"fixed frame proposes and reports its size, aligns the child",
                   [](Probes& p) { return p(0, block(20, 10)).frame(80, 30, Alignment::topLeading); },
                   box200,
                   {80, 30},
                   {{0, 0, 20, 10}}},
        LayoutCase{"maxWidth infinity takes the width on offer",
                   [](Probes& p) {
                       // Width is the 200 offered. Trailing alignment puts the 20-wide child at
                       // 200 − 20 = 180, and the height follows the child's 10.
                       return p(0, block(20, 10)).frame({.maxWidth = kInfinity, .alignment = Alignment::trailing});
                   },
                   box200,
                   {200, 10},
                   {{180, 0, 20, 10}}},
        LayoutCase{"minHeight lifts a short child, centred",
                   [](Probes& p) { return p(0, block(20, 10)).frame({.minHeight = 30}); },
                   box200,
                   {20, 30},
                   {{0, 10, 20, 10}}},
        LayoutCase{"min and max clamp the proposal",
                   [](Probes& p) { return p(0, stretchy().frame({.minWidth = 50, .maxWidth = 120, .height = 5})); },
                   Proposal{300.0, 100.0},
                   {120, 5},
                   {{0, 0, 120, 5}}},
        LayoutCase{"min and max clamp a small proposal",
                   [](Probes& p) { return p(0, stretchy().frame({.minWidth = 50, .maxWidth = 120, .height = 5})); },
                   Proposal{30.0, 100.0},
                   {50, 5},
                   {{0, 0, 50, 5}}},
        LayoutCase{"an ideal proposal takes the frame's ideal width",
                   [](Probes& p) {
                       // An empty Proposal offers no width, so the frame answers with its ideal
                       // width of 70, inside 50–120.
                       return p(0, stretchy().frame({.minWidth = 50, .idealWidth = 70, .maxWidth = 120, .height = 5}));
                   },
                   Proposal{},
                   {70, 5},
                   {{0, 0, 70, 5}}},
        LayoutCase{"fixedSize answers the ideal size whatever is offered",
                   [](Probes& p) { return p(0, stretchy().frame({.idealWidth = 70, .height = 5}).fixedSize()); },
                   Proposal{30.0, 100.0},
                   {70, 5},
                   {{0, 0, 70, 5}}},
        LayoutCase{"a background takes the size of the view it decorates",
                   [](Probes& p) { return p(0, block(30, 12)).background(p(1, stretchy())).padding(4); },
                   box200,
                   {38, 20},
                   {{4, 4, 30, 12}, {4, 4, 30, 12}}},
        LayoutCase{"an overlay is aligned inside the view",
                   [](Probes& p) { return block(30, 12).overlay(p(0, block(6, 6)), Alignment::topTrailing); },
                   box200,
                   {30, 12},
                   {{24, 0, 6, 6}}},
        LayoutCase{"offset moves the view, not its neighbours",
                   [](Probes& p) {
                       // The offset shifts only the first child's frame to y 1. The second still
                       // starts at y 10 and the column stays 20 high.
                       return VStack(HAlign::Leading, 0, {p(0, block(20, 10)).offset(0, 1), p(1, block(20, 10))});
                   },
                   w200,
                   {20, 20},
                   {{0, 1, 20, 10}, {0, 10, 20, 10}}}));

// The baselines of 15-point and 11.5-point text must share one y. A block without text aligns its
// bottom to that line.
TEST(LayoutBaseline, RowsAlignTheFirstBaselinesOfDifferentSizes) {
    Probes p;
    const View row = HStack(VAlign::FirstTextBaseline, 0,
                            {p(0, Text("剩余 23 天").font(15, Weight::Medium)), Spacer(6),
                             p(1, Text("12月24日 到期").font(11.5)), p(2, block(10, 4))});
    const Tree tree = Tree::build(row, {260.0, std::nullopt});
    // Measures a one-line text's first baseline at a given size. Adding it to a probe's y gives
    // that line's baseline position.
    auto ascent = [](double size) {
        ResolvedStyle s;
        s.size = size;
        return layoutText(shapeText({{"剩余", s}}), std::nullopt, {}).firstBaseline();
    };
    const double big = p.frames[0].y + ascent(15);
    EXPECT_NEAR(p.frames[1].y + ascent(11.5), big, 1e-6);
    EXPECT_NEAR(p.frames[2].maxY(), big, 1e-6) << "a view without text aligns its bottom edge";
    EXPECT_DOUBLE_EQ(p.frames[0].y, 0);
    // The block is short, so the row's height comes from the taller of the two texts.
    EXPECT_NEAR(tree.size().height, std::max(p.frames[0].maxY(), p.frames[1].maxY()), 1e-6);
}

// The long text wraps at width 220. The trailing text must align with its first line, not its
// last, and stay within the width.
TEST(LayoutBaseline, AWrappingTextKeepsItsButtonOnTheFirstLine) {
    Probes p;
    const View notice =
        HStack(VAlign::FirstTextBaseline, 8,
               {p(0, Text("租期已到，15:43 前可以续租或备份资料，之后这台 Mac 会被抹掉").font(12.5, Weight::Medium)),
                p(1, Text("续租 ↗").font(12.5, Weight::Medium))});
    (void)Tree::build(notice, {220.0, std::nullopt});
    EXPECT_GT(p.frames[0].height, 30) << "the notice wraps";
    EXPECT_NEAR(p.frames[1].y, p.frames[0].y, 1e-6);
    // The extra 0.0001 allows for floating-point error at the edge.
    EXPECT_LE(p.frames[1].maxX(), 220.0001);
}

// Padding of 12 on each side leaves 180 − 24 = 156 for the text, which wraps to over 40 high.
TEST(LayoutText, TextWrapsToTheProposalAndPaddingWrapsInsideIt) {
    Probes p;
    const View v =
        p(0, Text("退租记得带走需要的文件。到期 1 小时后这台 Mac 会被抹掉，无法找回。").font(11.5).lineSpacing(2))
            .padding({0, 12, 0, 12});
    const Tree tree = Tree::build(v, {180.0, std::nullopt});
    EXPECT_LE(p.frames[0].width, 156.0001);
    EXPECT_GT(p.frames[0].height, 40);
    EXPECT_DOUBLE_EQ(p.frames[0].x, 12);
    EXPECT_LE(tree.size().width, 180.0001);
}

// The two 80-high blocks make 160 of content in a 100-high frame, so the scroll range is 160 − 100
// = 60.
TEST(LayoutScroll, ScrollViewClipsAndOffsetsItsContent) {
    Probes p;
    const View list = VStack(HAlign::Leading, 0, {p(0, block(50, 80)), p(1, block(50, 80))});
    // HostState carries scroll offsets from one build to the next, keyed by the scroll view's id.
    HostState state;
    const Tree first = Tree::build(ScrollView(list).frame(100, 100), box200, state);
    // scrollAt finds the scroll view under a point. (10, 10) lies inside the 100 × 100 frame.
    const auto scroll = first.scrollAt({10, 10});
    ASSERT_TRUE(scroll);
    EXPECT_DOUBLE_EQ(scroll->maxOffset, 60);
    state.scrollOffsets[scroll->id] = 500;  // clamped to the end
    (void)Tree::build(ScrollView(list).frame(100, 100), box200, state);
    // The offset 500 is clamped to 60, so the first block moves to −60 and the second to 80 − 60 =
    // 20.
    EXPECT_DOUBLE_EQ(p.frames[0].y, -60);
    EXPECT_DOUBLE_EQ(p.frames[1].y, 20);
}

}  // namespace
}  // namespace velbrin::view
