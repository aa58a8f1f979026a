/*
 * Ties each kind of form element to a Qt widget through stateless adapter objects that adapterFor
 * picks by kind. build makes the widget, wire sends the user's input to the model through the
 * view's runInModel, and mirror copies the model's state back onto the widget. Setting a widget
 * from mirror can raise the same signals as the user does, so several handlers first compare the
 * new value with the model's and stop when they agree. The lambdas hold references to the view and
 * the element, so both must outlive the connections' use.
 */
#include "element_adapters.h"

#include "designed_colour_widgets.h"
#include "element_widgets.h"
#include "list_models.h"
#include "pixel_geometry.h"
#include "window_view.h"

#include <QComboBox>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace qtui {

using forms::Element;
using forms::ElementKind;
using forms::Property;

// Serves the kinds whose extent is just these four values; picture boxes and lines replace it, as
// theirs depends on more.
void ElementAdapter::place(Element &e, QWidget &w) const
{
    w.setGeometry(pixelRect(e.Left(), e.Top(), e.Width(), e.Height()));
}

namespace {

// --- lightweight elements: drawn by their container's widget tree, input by
// hit-testing ---------------------------------------------------------------

class FrameAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &view, Element &e, QWidget *parent) const override
    {
        return new ContainerWidget(view, &e, parent);
    }
};

class PictureBoxAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &e, QWidget *parent) const override
    {
        return new PictureWidget(static_cast<forms::PictureBox &>(e), parent);
    }
    // The widget works out its own geometry, because on a scaled screen it must also keep the
    // device pixel origin and size that its painting uses.
    void place(Element &, QWidget &w) const override { static_cast<PictureWidget &>(w).place(); }
    // Whatever the property, the widget compares its cached copies with the box's picture and
    // drops those of another one, so a change of Stretch alone keeps the part drawn last.
    void mirror(Element &, QWidget &w, Property) const override
    {
        static_cast<PictureWidget &>(w).pictureChanged();
    }
};

class LabelAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &e, QWidget *parent) const override
    {
        return new LabelWidget(static_cast<forms::Label &>(e), parent);
    }
    // The label's paint reads caption, font and colours from the model each time, so nothing has
    // to be copied and a repaint is enough.
    void mirror(Element &, QWidget &w, Property) const override { w.update(); }
};

class LineAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &e, QWidget *parent) const override
    {
        return new LineWidget(static_cast<forms::Line &>(e), parent);
    }
    // The widget spans both end points plus a margin of half the pen and one pixel: a BorderWidth
    // of 3 adds 2 pixels on each side.
    void place(Element &, QWidget &w) const override { static_cast<LineWidget &>(w).place(); }
    // The pen's width is part of the widget's extent.
    void appearanceChanged(Element &, QWidget &w) const override
    {
        static_cast<LineWidget &>(w).place();
    }
};

// --- heavyweight elements: real widgets that take input themselves ----------

class CommandButtonAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &e, QWidget *parent) const override
    {
        // A button with a designed back colour shows it; the others keep
        // the style's face.
        return e.hasBackColor() ? new SolidButton(parent) : new QPushButton(parent);
    }
    void wire(WindowView &view, Element &e, QWidget &w) const override
    {
        // The view is the connection's context object, so the handler is no longer called once the
        // view is destroyed. An element without a Click handler never enters the model.
        QObject::connect(static_cast<QPushButton *>(&w), &QPushButton::clicked, &view, [&view, &e] {
            if (view.hasModel() && e.Click)
                view.runInModel([&e] { e.Click(); });
        });
    }
    void mirror(Element &e, QWidget &w, Property) const override
    {
        static_cast<QPushButton &>(w).setText(static_cast<forms::CommandButton &>(e).Caption());
    }
};

class ComboBoxAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &, QWidget *parent) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // Without this, Enter in the edit field would add the typed text as an item that the model
        // does not have.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    void wire(WindowView &view, Element &e, QWidget &w) const override
    {
        auto *combo = static_cast<QComboBox *>(&w);
        auto &box = static_cast<forms::ComboBox &>(e);
        // activated comes from the user's choice only, not from the setCurrentIndex in mirror, so
        // no comparison with the model is needed here.
        QObject::connect(combo, &QComboBox::activated, &view, [&view, &box](int index) {
            if (view.takesInput())
                view.runInModel([&box, index] { box.setListIndex(int16_t(index)); });
        });
        // This signal also fires when the program sets the text. Comparing with the model's text
        // ends the round trip: text that mirror has just copied from the model is not set there
        // again.
        QObject::connect(
            combo, &QComboBox::editTextChanged, &view, [&view, &box](const QString &text) {
                if (view.takesInput() && text != box.Text())
                    view.runInModel([&box, text] { box.setText(text); });
            });
    }
    void mirror(Element &e, QWidget &w, Property p) const override
    {
        auto &box = static_cast<forms::ComboBox &>(e);
        auto &combo = static_cast<QComboBox &>(w);
        if (p == Property::Items) {
            combo.clear();
            combo.addItems(box.items());
        }
        // The index goes first because on an editable box it also overwrites the edit field. With
        // a ListIndex of -1 and the Text "abc", the first call empties the field and the second
        // puts "abc" in it; the other way round the text would be lost.
        combo.setCurrentIndex(box.ListIndex());
        combo.setEditText(box.Text());
    }
};

class DriveListAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &, QWidget *parent) const override
    {
        return new DriveListWidget(parent);
    }
    void wire(WindowView &view, Element &e, QWidget &w) const override
    {
        auto *combo = static_cast<QComboBox *>(&w);
        auto &drives = static_cast<forms::DriveList &>(e);
        QObject::connect(combo, &QComboBox::activated, &view, [&view, combo, &drives](int index) {
            if (!view.takesInput())
                return;
            // The text is copied before the model runs, so a refill of the combo box during the
            // run cannot change which drive is asked for.
            const QString text = combo->itemText(index);
            view.runInModel([&drives, text] { drives.setDrive(text); });
            // A drive that cannot be entered leaves the list on the drive
            // before: the list shows what the model kept.
            if (view.hasModel())
                view.mirror(drives, *combo, Property::ListIndex);
        });
    }
    void mirror(Element &e, QWidget &w, Property p) const override
    {
        auto &drives = static_cast<forms::DriveList &>(e);
        auto &combo = static_cast<QComboBox &>(w);
        // The counts are compared as well, so a box still empty, or one with 3 items against 4
        // drives, is filled whichever property is mirrored.
        if (p == Property::Items || combo.count() != int(drives.drives().size())) {
            combo.clear();
            for (const forms::Drive &d : drives.drives())
                combo.addItem(d.text);
        }
        // This follows the refill, since clear() also drops the current index.
        combo.setCurrentIndex(drives.ListIndex());
    }
};

class DirListAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &e, QWidget *parent) const override
    {
        auto *view = new QListView(parent);
        // setModel and setItemDelegate take no ownership, so neither call alone would have the
        // view delete these objects.
        view->setModel(new DirListModel(static_cast<forms::DirList &>(e), view));
        view->setItemDelegate(new DirRowDelegate(view));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return view;
    }
    void wire(WindowView &view, Element &e, QWidget &w) const override
    {
        auto *list = static_cast<QListView *>(&w);
        auto &dirs = static_cast<forms::DirList &>(e);
        // Double click or Enter opens the folder.
        QObject::connect(
            list, &QListView::activated, &view, [&view, list, &dirs](const QModelIndex &index) {
                // The row is checked against the model's entries because it indexes them directly
                // below: with 5 entries, rows 0 to 4 pass.
                if (!view.takesInput() || index.row() < 0
                    || size_t(index.row()) >= dirs.entries().size())
                    return;
                // The path is a copy, not a reference into the entries, since setPath may replace
                // the very list it comes from.
                const QString path = dirs.entries()[size_t(index.row())].path;
                view.runInModel([&dirs, path] { dirs.setPath(path); });
                if (view.hasModel())
                    view.mirror(dirs, *list, Property::Items);
            });
    }
    void mirror(Element &, QWidget &w, Property p) const override
    {
        auto &list = static_cast<QListView &>(w);
        auto *model = static_cast<DirListModel *>(list.model());
        // The position is read before the reload and the change of current row, as either can move
        // the scroll bar.
        const int scrolled = list.verticalScrollBar()->value();
        if (p == Property::Items)
            model->reload();
        // The current row is asked for after the reload, so that it counts in the rows now shown.
        const QModelIndex current = model->index(model->currentRow());
        list.selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        // Read again for the folder it showed, the list stays where the
        // user scrolled it.
        if (model->showsSameAsBefore())
            list.verticalScrollBar()->setValue(scrolled);
        else if (current.isValid())
            list.scrollTo(current);
    }
};

class FileListAdapter : public ElementAdapter {
public:
    QWidget *build(WindowView &, Element &e, QWidget *parent) const override
    {
        auto *view = new QListView(parent);
        view->setModel(new FileListModel(static_cast<forms::FileList &>(e), view));
        // Every row has the same height, so the view never measures all of
        // a folder's tens of thousands of names.
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The model knows a single ListIndex, so the view must not let the user select several
        // rows.
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        return view;
    }
    void wire(WindowView &view, Element &e, QWidget &w) const override
    {
        // The selection model exists only since build called setModel. Giving the list another
        // model later would create a new selection model, and this connection would not follow it.
        auto *list = static_cast<QListView *>(&w);
        auto &files = static_cast<forms::FileList &>(e);
        // Keys that move the current row (arrows, Home, End) move ListIndex.
        QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, &view,
            [&view, &files](const QModelIndex &current) {
                // When mirror makes the model's ListIndex current, this signal fires with that
                // same row and stops here; clearing the selection gives an invalid index and stops
                // too.
                if (!view.takesInput() || !current.isValid() || current.row() == files.ListIndex())
                    return;
                const int row = current.row();
                view.runInModel([&files, row] { files.setListIndex(int16_t(row)); });
            });
    }
    void mirror(Element &e, QWidget &w, Property p) const override
    {
        auto &files = static_cast<forms::FileList &>(e);
        auto &list = static_cast<QListView &>(w);
        auto *model = static_cast<FileListModel *>(list.model());
        const int scrolled = list.verticalScrollBar()->value();
        if (p == Property::Items)
            model->reload();
        // A ListIndex of -1 gives an invalid index, which leads to the branch that clears both the
        // selection and the current row.
        const QModelIndex current = model->index(files.ListIndex());
        if (current.isValid()) {
            list.selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
            // This scroll is undone below when the list shows the same as before, so the restore
            // has to stay after it.
            list.scrollTo(current);
        } else {
            list.selectionModel()->clear();
        }
        // Read again with the same entry current (the folder changed on
        // disk), the list stays where the user scrolled it.
        if (model->showsSameAsBefore())
            list.verticalScrollBar()->setValue(scrolled);
    }
    // A press makes the entry under the pointer current, then raises
    // MouseDown; the list itself shows what the model chose.
    bool press(WindowView &view, Element &e, QWidget &source, QMouseEvent &event,
        const forms::MouseArgs &args) const override
    {
        auto *list = static_cast<QListView *>(view.widgetFor(e));
        QPoint inViewport = event.position().toPoint();
        // indexAt counts from the viewport's corner, so a press on any other widget is mapped up
        // to the list and then down into the viewport. With the viewport at (1, 1) in the list, a
        // press at (5, 5) on the list itself becomes (4, 4).
        if (&source != list->viewport())
            inViewport = list->viewport()->mapFrom(list, source.mapTo(list, inViewport));
        // A press below the last row gives an invalid index, whose row is -1; files.press is
        // called with that too.
        const int row = list->indexAt(inViewport).row();
        list->setFocus(Qt::MouseFocusReason);
        auto &files = static_cast<forms::FileList &>(e);
        // row and args are captured by value, so the call does not depend on the event or the
        // caller's arguments.
        view.runInModel([&files, row, args] { files.press(row, args); });
        return true;
    }
};

class ScrollBarAdapter : public ElementAdapter {
public:
    explicit ScrollBarAdapter(Qt::Orientation orientation)
        : orientation_(orientation)
    {
    }
    QWidget *build(WindowView &, Element &, QWidget *parent) const override
    {
        return new QScrollBar(orientation_, parent);
    }
    void wire(WindowView &view, Element &e, QWidget &w) const override
    {
        auto *bar = static_cast<QScrollBar *>(&w);
        auto &model = static_cast<forms::ScrollBar &>(e);
        // The bar also emits this when mirror sets its value; the comparison keeps a value the
        // model already holds from being set again.
        QObject::connect(bar, &QScrollBar::valueChanged, &view, [&view, &model](int value) {
            if (view.takesInput() && value != model.Value())
                view.runInModel([&model, value] { model.setValue(int16_t(value)); });
        });
    }
    void mirror(Element &e, QWidget &w, Property) const override
    {
        auto &model = static_cast<forms::ScrollBar &>(e);
        auto &bar = static_cast<QScrollBar &>(w);
        // Min above Max is allowed: the bar runs the other way round.
        const bool inverted = model.Min() > model.Max();
        // With Min 100 and Max 0 the bar gets the range 0 to 100 and the inverted look, so 100
        // lies at the top or left end, where Min belongs.
        bar.setInvertedAppearance(inverted);
        bar.setRange(std::min(model.Min(), model.Max()), std::max(model.Min(), model.Max()));
        bar.setPageStep(model.LargeChange());
        // The value is set after the range because the bar clamps it: against an old range of 0 to
        // 10, a value of 50 would end as 10.
        bar.setValue(model.Value());
    }

private:
    // Fixed at construction and the same for every bar the adapter builds, so one object serves
    // all elements of its kind.
    Qt::Orientation orientation_;
};

// --- the adapters ------------------------------------------------------------

const FrameAdapter frame;
const PictureBoxAdapter pictureBox;
const LabelAdapter label;
const LineAdapter line;
const CommandButtonAdapter commandButton;
const ComboBoxAdapter comboBox;
const DriveListAdapter driveList;
const DirListAdapter dirList;
const FileListAdapter fileList;
// Two objects of one class, as the vertical and horizontal kinds differ in orientation alone.
const ScrollBarAdapter vScrollBar(Qt::Vertical);
const ScrollBarAdapter hScrollBar(Qt::Horizontal);

} // namespace

// The adapters are static objects of this file, so callers share them and must not delete them. A
// timer yields null, which callers have to test for before use.
const ElementAdapter *adapterFor(ElementKind kind)
{
    // No default: a kind left out here is a -Wswitch warning (an error in
    // a build that treats warnings as errors).
    switch (kind) {
    case ElementKind::Frame:
        return &frame;
    case ElementKind::PictureBox:
        return &pictureBox;
    case ElementKind::Label:
        return &label;
    case ElementKind::Line:
        return &line;
    case ElementKind::CommandButton:
        return &commandButton;
    case ElementKind::ComboBox:
        return &comboBox;
    case ElementKind::DriveList:
        return &driveList;
    case ElementKind::DirList:
        return &dirList;
    case ElementKind::FileList:
        return &fileList;
    case ElementKind::VScrollBar:
        return &vScrollBar;
    case ElementKind::HScrollBar:
        return &hScrollBar;
    case ElementKind::Timer:
        return nullptr; // no widget: the window view runs a QTimer
    }
    // Reached only by a value outside the enumerators; every listed kind has returned by then.
    return nullptr;
}

} // namespace qtui
