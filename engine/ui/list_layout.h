#pragma once
// Lays its node's active children out as rows from the top (or a grid of `columns`), each as wide
// as a column and as tall as its own size delta (or the fixed cell height), with padding and
// spacing; with FitContent the node's own height grows to hold them all (a scroll view's content).

#include "engine/ui/ui_part.h"

#include <glm/vec4.hpp>

namespace engine {

class ListLayout final : public UiPart {
public:
    ListLayout() : UiPart(Kind::Other) {}

    float Spacing() const { return _spacing; }
    void SetSpacing(float units) { _spacing = units; }
    // Left, bottom, right, top in UI units.
    const glm::vec4& Padding() const { return _padding; }
    void SetPadding(const glm::vec4& p) { _padding = p; }
    int Columns() const { return _columns; }
    void SetColumns(int columns) { _columns = columns < 1 ? 1 : columns; }
    // 0: each row as tall as its first child's size delta.
    float CellHeight() const { return _cellHeight; }
    void SetCellHeight(float units) { _cellHeight = units; }
    bool FitContent() const { return _fit; }
    void SetFitContent(bool on) { _fit = on; }

protected:
    void PreLayout(const UiContext& parent) override;
    void PostLayout(const UiContext& self) override;

private:
    float _spacing = 0.0f;
    glm::vec4 _padding{0.0f};
    int _columns = 1;
    float _cellHeight = 0.0f;
    bool _fit = true;
};

}  // namespace engine
