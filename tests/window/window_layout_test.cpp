// The main window's layout on the platform of the desktop (the offscreen one on Linux, Windows'
// own on Windows): the controls follow their anchors, every caption fits or has its text as a
// tooltip, and no control covers another.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "support/window_fixture.h"

namespace orgvizor::testing {
namespace {

TEST(WindowLayout, ControlsFollowTheirAnchorsWhenTheWindowGrows) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.window->size(), QSize(984, 712));
    w.window->show();
    w.window->resize(1084, 762);  // 100 wider, 50 taller
    struct Case {
        const char* control;
        QRect geometry;
    };
    const Case cases[] = {
        {"CitiesListBox", {8, 27, 286, 504}},           // left, top, bottom
        {"SelectAllCitiesButton", {236, 505, 41, 25}},  // left, bottom
        {"ModePageControl", {300, 7, 785, 524}},        // all four
        {"StartButton", {8, 537, 141, 40}},
        {"StopButton", {155, 560, 75, 20}},
        {"LogsMemo", {8, 602, 1073, 140}},  // left, right, bottom
        {"ProgressBar", {0, 745, 1084, 17}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.window->findChild<QWidget*>(c.control)->geometry(), c.geometry) << c.control;
    }
    // Inside a tab: the list stretches and the "все" button keeps to the lower right corner.
    auto* tabs = Control<QTabWidget>(*w.window, "ModePageControl");
    const QSize page = tabs->currentWidget()->size();
    EXPECT_EQ(Control<QListWidget>(*w.window, "CatsListBox")->geometry(),
              QRect(3, 26, page.width() - 6, page.height() - 29));
    EXPECT_EQ(Control<QPushButton>(*w.window, "SelectAllCatsButton")->geometry(),
              QRect(page.width() - 63, page.height() - 29, 41, 25));
}

QRect PlaceInWindow(const QWidget* control, const QWidget* window) {
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

bool IsLeafControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

// Under Tahoma (as the program loads it) and under the desktop's font it falls back to, every
// caption, label, spin box and date box shows its whole text (its longest value), or, where its
// neighbours leave no room, has it as a tooltip; what each shows covers no other control.
TEST(WindowLayout, EveryTextFitsOrIsATooltip) {
    App();
#ifdef Q_OS_WIN
    // What is measured is what Windows users see: Windows' platform, with its fonts, and style.
    EXPECT_EQ(QGuiApplication::platformName(), "windows");
    EXPECT_TRUE(QApplication::style()->name().startsWith("windows"))
        << QApplication::style()->name().toStdString();
#endif
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const QString& family : {QString(), fallback}) {
        SCOPED_TRACE(family.isEmpty() ? "chosen font" : family.toStdString());
        TestWindow w;
        ASSERT_TRUE(w.Start(Then::Show, {}, family));
        if (family.isEmpty() && QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) {
            EXPECT_EQ(w.window->font().family(), "Tahoma");
        }
        const auto* tabs = Control<QTabWidget>(*w.window, "ModePageControl");
        int fitting = 0;
        for (int page = 0; page < tabs->count(); ++page) {
            Control<QTabWidget>(*w.window, "ModePageControl")->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QList<QWidget*> controls = w.window->findChildren<QWidget*>();
            for (const QWidget* control : controls) {
                const bool showsText = qobject_cast<const QLabel*>(control) ||
                                       qobject_cast<const QCheckBox*>(control) ||
                                       qobject_cast<const QAbstractSpinBox*>(control);
                if (!showsText || !control->isVisible() || control->objectName().isEmpty()) {
                    continue;
                }
                const std::string name = control->objectName().toStdString();
                QString text = qobject_cast<const QLabel*>(control)
                                   ? qobject_cast<const QLabel*>(control)->text()
                               : qobject_cast<const QCheckBox*>(control)
                                   ? qobject_cast<const QCheckBox*>(control)->text()
                                   : qobject_cast<const QAbstractSpinBox*>(control)->text();
                if (control->sizeHint().width() <= control->width()) {
                    ++fitting;
                } else {
                    EXPECT_TRUE(control->toolTip().startsWith(text))
                        << name << " cut, and its tooltip is \"" << control->toolTip().toStdString()
                        << "\"";
                }
                for (const QWidget* other : controls) {
                    if (other == control || !IsLeafControl(other) || !other->isVisible() ||
                        control->isAncestorOf(other) || other->isAncestorOf(control)) {
                        continue;
                    }
                    // The pages box, which the written layout lets reach 4 px into the site
                    // option's check box, is moved off it too.
                    EXPECT_FALSE(PlaceInWindow(control, w.window.get())
                                     .intersects(PlaceInWindow(other, w.window.get())))
                        << name << " over " << other->objectName().toStdString();
                }
            }
        }
        EXPECT_GT(fitting, 30);
    }
}

// The window cannot be made so small that a control leaves it.
TEST(WindowLayout, AtItsSmallestEveryControlStaysInside) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    const auto& window = w.window;
    window->resize(760, 560);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), window->minimumSize().expandedTo(QSize(760, 560)));
    window->resize(window->minimumSize());
    QCoreApplication::processEvents();
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!IsLeafControl(control) || !control->isVisible()) {
            continue;
        }
        const QRect place(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(window->rect().contains(place)) << control->objectName().toStdString();
        EXPECT_GT(control->width(), 0) << control->objectName().toStdString();
        EXPECT_GT(control->height(), 0) << control->objectName().toStdString();
    }
    for (const char* name : {"SroCheckBox", "CourtsCheckBox", "TransportCheckBox"}) {
        EXPECT_TRUE(window->findChild<QWidget*>(name)->isVisible()) << name;
    }
}

// A control of the window: a widget it names (Qt names the parts of its own widgets, a spin box's
// line edit or a list's viewport, qt_..., or not at all).
bool IsNamedControl(const QWidget* w) {
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// The visible controls that hold no visible control: not the scroll area, the tab pages or the
// progress bar under the status line, whose controls lie on them by design.
QList<const QWidget*> VisibleLeafControls(const QWidget* window) {
    QList<const QWidget*> leaves;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!IsNamedControl(control) || !control->isVisible()) {
            continue;
        }
        const QList<QWidget*> inner = control->findChildren<QWidget*>();
        if (std::none_of(inner.begin(), inner.end(),
                         [](const QWidget* w) { return IsNamedControl(w) && w->isVisible(); })) {
            leaves.append(control);
        }
    }
    return leaves;
}

// The "все" buttons, which lie on the lower right corner of their lists by design.
const QHash<QString, QString> kOnItsList{{"SelectAllCitiesButton", "CitiesListBox"},
                                         {"SelectAllCatsButton", "CatsListBox"},
                                         {"SelectAllKeysButton", "OkvedListBox"}};

// No visible control covers another (but a "все" button its list) or a tab's caption, on each page,
// at the design size and when the window grows; among them the controls that came after the
// window's first layout.
TEST(WindowLayout, AddedControlsCoverNoOther) {
    TestWindow w;
    ASSERT_TRUE(w.Start());
    const auto& window = w.window;
    const QStringList added{"SkipExportedCheckBox", "SiteWorkersSpinEdit", "Label16",
                            "AccountButton",        "CatsFilterEdit",      "CatsSelectedLabel"};
    auto* tabs = Control<QTabWidget>(*window, "ModePageControl");
    const QTabBar* tabBar = tabs->tabBar();
    for (const QSize size : {QSize(984, 712), QSize(1184, 812)}) {
        window->resize(size);
        for (int page = 0; page < tabs->count(); ++page) {
            SCOPED_TRACE(QStringLiteral("%1x%2, page %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(tabs->tabText(page))
                             .toStdString());
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QList<const QWidget*> leaves = VisibleLeafControls(window.get());
            // The added controls are on the window or on the first page.
            for (const QString& name : page == 0 ? added : QStringList()) {
                const auto* control = window->findChild<QWidget*>(name);
                ASSERT_NE(control, nullptr) << name.toStdString();
                ASSERT_TRUE(control->isVisible()) << name.toStdString();
                EXPECT_TRUE(leaves.contains(control)) << name.toStdString();
            }
            for (const QWidget* control : leaves) {
                const std::string name = control->objectName().toStdString();
                const QRect place = PlaceInWindow(control, window.get());
                EXPECT_TRUE(window->rect().contains(place)) << name;
                for (const QWidget* other : leaves) {
                    if (other == control || control->isAncestorOf(other) ||
                        other->isAncestorOf(control)) {
                        continue;
                    }
                    const QRect otherPlace = PlaceInWindow(other, window.get());
                    if (kOnItsList.value(control->objectName()) == other->objectName()) {
                        EXPECT_TRUE(otherPlace.contains(place)) << name << " leaves its list";
                    } else if (kOnItsList.value(other->objectName()) != control->objectName()) {
                        EXPECT_FALSE(place.intersects(otherPlace))
                            << name << " covers " << other->objectName().toStdString();
                    }
                }
                for (int i = 0; i < tabBar->count(); ++i) {
                    const QRect caption(tabBar->mapTo(window.get(), tabBar->tabRect(i).topLeft()),
                                        tabBar->tabRect(i).size());
                    EXPECT_FALSE(place.intersects(caption))
                        << name << " covers the caption of " << tabs->tabText(i).toStdString();
                }
            }
            EXPECT_GT(leaves.size(), 30);
        }
    }
    // Four sites visited at a time and nothing skipped, unless the settings say otherwise.
    auto* workers = Control<QSpinBox>(*window, "SiteWorkersSpinEdit");
    EXPECT_EQ(workers->value(), 4);
    EXPECT_EQ(workers->minimum(), 1);
    EXPECT_EQ(workers->maximum(), 8);
    EXPECT_FALSE(Control<QCheckBox>(*window, "SkipExportedCheckBox")->isChecked());
}

}  // namespace
}  // namespace orgvizor::testing
