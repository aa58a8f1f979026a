#pragma once

// One adapter per element kind: how the kind's widget is built, how the
// widget's own input goes back into the model, and how the model's changes
// are mirrored on it. A new kind of element is one adapter class in
// element_adapters.cpp and one case of adapterFor's switch; the window view
// does the rest (stacking, visibility, fonts and colours, mouse hit-testing,
// focus).

#include "forms/forms.h"

class QMouseEvent;
class QWidget;

namespace qtui {

class WindowView;

class ElementAdapter {
public:
    virtual ~ElementAdapter() = default;

    // The element's widget, a child of parent.
    virtual QWidget *build(WindowView &view, forms::Element &element, QWidget *parent) const = 0;
    // Connects the widget's own signals (a button's click, a list's choice)
    // to the model. Only heavyweight elements, which take input themselves,
    // are wired.
    virtual void wire(WindowView &, forms::Element &, QWidget &) const { }
    // Puts the widget where the element's geometry says.
    virtual void place(forms::Element &element, QWidget &widget) const;
    // Mirrors a change of the element's font or colours beyond what the
    // window view sets for every kind.
    virtual void appearanceChanged(forms::Element &, QWidget &) const { }
    // Mirrors the element's content (Items, Caption, Range, ListIndex, Text,
    // Picture, Stretch, Value) after a change of the given property.
    virtual void mirror(forms::Element &, QWidget &, forms::Property) const { }
    // A mouse press on the widget of a heavyweight element, before the model
    // hears of it as MouseDown; true when the adapter has handled it
    // (source is the widget or the inner widget the press landed on).
    virtual bool press(
        WindowView &, forms::Element &, QWidget &, QMouseEvent &, const forms::MouseArgs &) const
    {
        return false;
    }
};

// The adapter of a kind; nullptr for the kinds that have no widget (timers,
// which the window view runs on QTimers).
const ElementAdapter *adapterFor(forms::ElementKind kind);

} // namespace qtui
