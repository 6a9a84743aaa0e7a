#include "screens/ScreenParts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QValidator>

namespace {
const char* kTypingLimit = "orbTypingLimit";

class TypingLimit : public QValidator {
public:
    TypingLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() <= m_limit ? Acceptable : Invalid;
    }

private:
    int m_limit;
};
} // namespace

void setTypingLimit(QLineEdit* edit, int limit) {
    edit->setMaxLength(32767);
    edit->setValidator(new TypingLimit(limit, edit));
    edit->setProperty(kTypingLimit, limit);
}

bool typingPastLimit(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const int limit = edit ? edit->property(kTypingLimit).toInt() : 0;
    const QString typed = static_cast<const QKeyEvent*>(event)->text();
    return limit > 0 && !typed.isEmpty() && typed.at(0).isPrint() &&
           edit->text().size() - edit->selectedText().size() + typed.size() > limit;
}

void keepDesktopLook(QWidget* w) {
    const QPalette desktop = QApplication::palette(w);
    QPalette p;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            p.setColor(group, role, desktop.color(group, role));
        }
    w->setPalette(p);
    w->setAutoFillBackground(false);
}
