#include "ui/widgets/key_help_overlay.h"

#include "ui/theme.h"
#include "ui/widgets/color_button.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>

namespace app {

namespace {
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

KeyHelpOverlay::KeyHelpOverlay(QWidget* context, const QList<KeyHelpRow>& rows)
    : platform::ModalDialog(context, true), title_(plainLabel(QStringLiteral("キー操作"), card())) {
    setObjectName(QStringLiteral("KeyHelpOverlay"));
    setAccessibleName(title_->text());
    title_->setAlignment(Qt::AlignCenter);

    auto* table = new QGridLayout;
    table->setHorizontalSpacing(32);
    table->setVerticalSpacing(10);
    for (int row = 0; row < rows.size(); ++row) {
        QLabel* keys = plainLabel(rows[row].keys, card());
        keys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->addWidget(keys, row, 0);
        keys_.append(keys);
        if (const std::function<void()> action = rows[row].action) {
            // Offered as a button too, for a host who opened the help with the mouse in hand.
            auto* button = new ColorButton(rows[row].effect, theme::kGreen, Qt::white, card());
            button->setAccessibleName(rows[row].effect);
            // Every key closes the help, so the keyboard has nothing to do on the button.
            button->setFocusPolicy(Qt::NoFocus);
            QPointer<KeyHelpOverlay> self(this);
            connect(button, &QAbstractButton::clicked, this, [self, action] {
                if (self)
                    self->dismiss();
                action();
            });
            table->addWidget(button, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
            actions_.append(button);
            continue;
        }
        QLabel* effect = plainLabel(rows[row].effect, card());
        effect->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->addWidget(effect, row, 1);
        effects_.append(effect);
    }
    // Made after the table, so that a screen reader reads it last, as it is shown.
    footer_ = plainLabel(QStringLiteral("いずれかのキーかクリックで閉じます"), card());
    footer_->setAlignment(Qt::AlignCenter);
    footer_->setStyleSheet(QStringLiteral("color: rgba(0,0,0,138);"));
    cardLayout()->setContentsMargins(40, 32, 40, 24);
    cardLayout()->addWidget(title_);
    cardLayout()->addLayout(table);
    cardLayout()->addWidget(footer_);
}

void KeyHelpOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    dismiss();
}

void KeyHelpOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept();
    dismiss();
}

void KeyHelpOverlay::resizeEvent(QResizeEvent* event) {
    // The texts follow the page's width, as every page's do; the card is placed after.
    const double w = event->size().width();
    title_->setFont(theme::font(w / 40, 900));
    for (QLabel* keys : keys_)
        keys->setFont(theme::font(w / 64, 700));
    for (QLabel* effect : effects_)
        effect->setFont(theme::font(w / 64));
    for (QAbstractButton* action : actions_)
        action->setFont(theme::font(w / 64, 700));
    footer_->setFont(theme::font(w / 80));
    ModalDialog::resizeEvent(event);
}

} // namespace app
