#pragma once

// Form1 on the test services, shown by a real presenter (offscreen).

#include "app/form1.h"
#include "fakes.h"
#include "qt/element_widgets.h"
#include "qt/presenter.h"
#include "qt/window_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <memory>

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<Form1>(services.runtime);
        presenter = std::make_unique<qtui::Presenter>(services.runtime);
        presenter->attach(*form);
        presenter->run([this] { form->startUp(); });
        QApplication::processEvents();
    }
    void TearDown() override
    {
        presenter.reset();
        form.reset();
    }

    qtui::WindowView &view() const
    {
        return *static_cast<qtui::WindowView *>(presenter->widgetFor(*form));
    }
    QWidget &area() const { return *view().drawingArea(); }
    QWidget &widget(const forms::Element &e) const { return *presenter->widgetFor(e); }

    // A point of the drawing area (pixels) a few pixels inside an element.
    QPoint inside(const forms::Element &e, int dx = 2, int dy = 2) const
    {
        const QPointF p = form->positionInWindow(e);
        return QPoint(int(std::floor(p.x() / 15)) + dx, int(std::floor(p.y() / 15)) + dy);
    }

    // A widget's place among its siblings: higher lies on top.
    static int stackIndex(const QWidget &w)
    {
        return int(w.parentWidget()->children().indexOf(&w));
    }

    fakes::Services services;
    std::unique_ptr<Form1> form;
    std::unique_ptr<qtui::Presenter> presenter;
};
