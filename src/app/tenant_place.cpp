#include "app/tenant_place.h"

#include "ui/kit.h"
#include "view/text.h"

namespace velbrin::app {

using namespace view;
using namespace ui;

// Stands in for the tenant panel until it is part of this build.
View tenantPlace() {
    return card(VStack(HAlign::Leading, 6,
                       {Text("这台 Mac 由平台托管").font(15, Weight::Medium).color(ink),
                        Text("租用信息稍后显示在这里。").font(12).color(ink2)})
                    .padding({14, 16, 14, 16})
                    .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}))
        .padding(Edge::Horizontal, 14);
}

}  // namespace velbrin::app
