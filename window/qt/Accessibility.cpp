/*
 * Gives marked widgets accessible interfaces of their own. The two functions at the end install
 * one factory and set a property on the widget; when Qt later asks for that widget's interface,
 * the factory reads the property and picks the class to build. Qt keeps the interface it was
 * given, so a mark set after the first query changes nothing.
 */
#include "Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kShownOnly[] = "memoryTypesListShownControlsOnly";
constexpr char kActionAsClick[] = "memoryTypesActionAsClick";

// The count, the lookup by index and the reverse lookup all go through children(), so their
// numbers agree; the list is rebuilt on each call and so follows controls as they are shown or
// hidden.
class ShownControlsWindow : public QAccessibleWidget {
public:
    explicit ShownControlsWindow(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = children();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr || !child->object() || !child->object()->isWidgetType()) {
            return -1;
        }
        // A hidden control is missing from the list, so indexOf gives -1 for it, the same answer
        // as for a null or non-widget child.
        return static_cast<int>(children().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    // In the order of the window's children, with those not hidden rather
    // than those visible: the list is the same before the window is shown as
    // after.
    QList<QWidget*> children() const {
        QList<QWidget*> shown;
        for (QObject* child : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            // A child widget that is a window itself, such as a dialog, is not listed as a
            // control.
            if (control != nullptr && !control->isWindow() && !control->isHidden()) {
                shown.append(control);
            }
        }
        return shown;
    }
};

// Qt's own option button toggles it on an action, which checks it without the
// click that the program answers.
class ClickOnAction : public QAccessibleWidget {
public:
    explicit ClickOnAction(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = true;
        result.checked = button()->isChecked();
        result.pressed = button()->isDown();
        return result;
    }

    QString text(QAccessible::Text kind) const override {
        const QString own = QAccessibleWidget::text(kind);
        // An accessible name set on the button wins over its caption.
        return kind == QAccessible::Name && own.isEmpty() ? button()->text() : own;
    }

    QStringList actionNames() const override {
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction()) {
            // On a disabled button the action is dropped here, not passed on to the base class.
            if (button()->isEnabled()) {
                button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(kShownOnly).toBool()) {
        return new ShownControlsWindow(widget);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button != nullptr && button->property(kActionAsClick).toBool()) {
        return new ClickOnAction(button);
    }
    // A null result leaves an unmarked object to Qt's other factories and its default interfaces.
    return nullptr;
}

void installFactory() {
    // The static is initialised once, so marking many widgets installs the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace

void listShownControlsOnly(QWidget* window) {
    installFactory();
    window->setProperty(kShownOnly, true);
}

void selectByActionAsClick(QAbstractButton* button) {
    installFactory();
    button->setProperty(kActionAsClick, true);
}
