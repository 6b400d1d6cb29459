// The editor view the instance hands the library, the three view hooks
// without a view helper and with one, and the
// window-resize request the host gets.

#include "formats/rtas/RTASPluginView.h"
#include "formats/rtas/RTASViewHelper.h"
#include "formats/rtas/tests/support/BridgeInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace TavrelExt {
namespace RTASPlugin {
namespace {

GrafPtr FakePort(int n) { return reinterpret_cast<GrafPtr>(static_cast<std::uintptr_t>(0x1000 * n)); }

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(RTASPluginViewTest, TheResizeRequestHoldsTheReferenceTheCodesAndItsLength)
{
    unsigned char block[kWindowResizeRequestBytes];
    std::memset(block, 0xCC, sizeof(block));
    BuildWindowResizeRequest(0x12345678, block);
    static_assert(sizeof(block) == 38, "the host reads 38 bytes");
    auto field = [&](int offset) {
        uint32_t value = 0;
        std::memcpy(&value, block + offset, 4);
        return value;
    };
    struct
    {
        int offset;
        uint32_t value;
    } const fields[] = {{0, 0x12345678u}, {4, 0x53455456u}, {8, 0x574E5253u}, {12, 0x4447444Eu},
                        {16, 0x50726F63u}, {20, 0x12345678u}, {24, 0},          {28, 0},
                        {32, 0}};
    for (const auto& f : fields)
        EXPECT_EQ(field(f.offset), f.value) << f.offset;
    // The codes read as their characters in the processor's order.
    EXPECT_EQ(field(4), static_cast<uint32_t>('S') << 24 | 'E' << 16 | 'T' << 8 | 'V');
    uint16_t length = 0;
    std::memcpy(&length, block + 36, 2);
    EXPECT_EQ(length, 38);
}

TEST(RTASPluginViewTest, WithoutAHelperTheLibraryAnswersTheViewHooks)
{
    // The product's editor gets a helper; without one (a product without
    // an editor) the library answers alone.
    CBridgeInstance instance;
    ASSERT_NE(instance->GetCore().GetGUI(), nullptr);
    ASSERT_NE(instance->GetViewHelper(), nullptr);
    instance->AdoptViewHelper(nullptr);
    ASSERT_EQ(instance->GetViewHelper(), nullptr);

    // No editor open: the rectangle stays as the host had it.
    Rect size = {1, 2, 3, 4};
    instance->GetViewSize(&size);
    EXPECT_TRUE(SameRect(size, Rect{1, 2, 3, 4}));
    instance->GetViewSize(nullptr);

    // The host opens the editor: the view is the bridge's, over the core's
    // editor object, and paints nothing over the editor.
    CPlugInView* view = instance->OpenView();
    CRTASPluginView* own = dynamic_cast<CRTASPluginView*>(view);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetGUI(), instance->GetCore().GetGUI());
    own->Paint();
    EXPECT_EQ(own->GetErasedCount(), 0);
    CCustomView plain;
    plain.Paint();
    EXPECT_EQ(plain.GetErasedCount(), 1);

    view->SetRect(Rect{0, 0, 300, 400});
    instance->GetViewSize(&size);
    EXPECT_TRUE(SameRect(size, Rect{0, 0, 300, 400}));
    instance->AttachView(FakePort(1));
    EXPECT_EQ(view->GetPort(), FakePort(1));
    instance->AttachView(nullptr);
    EXPECT_EQ(view->GetPort(), nullptr);
    instance->CloseView();
    EXPECT_EQ(instance->GetPlugInView(), nullptr);
}

TEST(RTASPluginViewTest, AResizeReachesTheHostOnlyWhileItShowsTheEditor)
{
    CBridgeInstance instance;
    EXPECT_FALSE(instance->ResizeHostView(500, 200));
    EXPECT_EQ(instance.Host().GetHostRequestsCount(), 0);

    instance->OpenView();
    EXPECT_TRUE(instance->ResizeHostView(500, 200));
    EXPECT_TRUE(SameRect(instance->GetPlugInView()->GetRect(), Rect{0, 0, 200, 500}));
    ASSERT_EQ(instance.Host().GetHostRequestsCount(), 1);
    const uint8_t* bytes = nullptr;
    ASSERT_EQ(instance.Host().GetLastHostRequest(bytes), 38);
    unsigned char expected[kWindowResizeRequestBytes];
    BuildWindowResizeRequest(instance->GetHostProcessRef(), expected);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 38), std::vector<uint8_t>(expected, expected + 38));
    EXPECT_NE(instance->GetHostProcessRef(), 0);
    EXPECT_NE(instance->GetHostProcessRef(), CBridgeInstance()->GetHostProcessRef());

    // Sizes beyond a QuickDraw rectangle are held at its largest.
    EXPECT_TRUE(instance->ResizeHostView(70000, -5));
    EXPECT_TRUE(SameRect(instance->GetPlugInView()->GetRect(), Rect{0, 0, 0, 32767}));
}

// A helper that reports a fixed size and remembers the ports it was given.
class CFakeHelper : public IRTASViewHelper
{
public:
    explicit CFakeHelper(std::vector<GrafPtr>& ports) : m_ports(ports) {}
    void GetViewSize(Rect* size) override { *size = Rect{0, 0, 240, 320}; }
    void AttachToHostWindow(GrafPtr port) override { m_ports.push_back(port); }

private:
    std::vector<GrafPtr>& m_ports;
};

TEST(RTASPluginViewTest, AHelperAnswersTheSizeAndFollowsThePortAfterTheLibrary)
{
    CBridgeInstance instance;
    std::vector<GrafPtr> ports;
    instance->AdoptViewHelper(std::unique_ptr<IRTASViewHelper>(new CFakeHelper(ports)));
    CPlugInView* view = instance->OpenView();
    view->SetRect(Rect{0, 0, 10, 10});

    Rect size = {0, 0, 0, 0};
    instance->GetViewSize(&size);
    EXPECT_TRUE(SameRect(size, Rect{0, 0, 240, 320}));
    instance->GetViewSize(nullptr);

    instance->AttachView(FakePort(2));
    instance->AttachView(nullptr);
    EXPECT_EQ(ports, (std::vector<GrafPtr>{FakePort(2), nullptr}));
    EXPECT_EQ(view->GetPort(), nullptr);
}

} // namespace
} // namespace RTASPlugin
} // namespace TavrelExt
