#include "Rendering/Gui/GuiObject.h"

#include <algorithm>

namespace tevra {

void GuiObject::Draw()
{
    for (const std::unique_ptr<GuiObject>& child : children)
        if (child->visible) child->Draw();
}

GuiObject* GuiObject::AddChild(std::unique_ptr<GuiObject> child)
{
    GuiObject* added = child.get();
    added->parent = this;
    children.push_back(std::move(child));
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a->sortKey < b->sortKey; });
    return added;
}

std::unique_ptr<GuiObject> GuiObject::RemoveChild(GuiObject* child)
{
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& owned) { return owned.get() == child; });
    if (it == children.end()) return nullptr;
    std::unique_ptr<GuiObject> removed = std::move(*it);
    children.erase(it);
    removed->parent = nullptr;
    return removed;
}

}  // namespace tevra
