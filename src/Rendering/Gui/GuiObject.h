#pragma once
// The overlay's retained scene: every object has a rectangle in surface pixels, a draw order among its siblings and
// owns its children.

#include <cstdint>
#include <memory>
#include <vector>

namespace tevra {

class GuiRenderer;

struct GuiRect {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

class GuiObject {
public:
    explicit GuiObject(GuiRenderer* renderer) : renderer(renderer) {}
    GuiObject(const GuiObject&) = delete;
    GuiObject& operator=(const GuiObject&) = delete;
    virtual ~GuiObject() = default;

    // Draws the visible children in order.
    virtual void Draw();
    virtual bool PostDraw() { return true; }

    // Takes the child, makes this its parent and keeps the children sorted by sortKey.
    GuiObject* AddChild(std::unique_ptr<GuiObject> child);
    // Hands a child back (null when it is not one of this object's).
    std::unique_ptr<GuiObject> RemoveChild(GuiObject* child);

    GuiRenderer* renderer;
    GuiRect rect;
    uint64_t sortKey = 0;
    GuiObject* parent = nullptr;
    std::vector<std::unique_ptr<GuiObject>> children;
    bool visible = true;
};

}  // namespace tevra
