#include "ui/widgets/name_field.h"

#include "platform/accessible.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace app {

namespace {
constexpr int kBorder = 3;
constexpr int kSidePadding = 12;
const QString kLabelColour = QStringLiteral("rgba(0,0,0,153)");
const QString kFocusColour = QStringLiteral("#2196F3");
} // namespace

NameField::NameField(const QString& label, const QString& hint, QWidget* parent)
    : QFrame(parent), edit_(new QLineEdit(this)), label_(new QLabel(label, this)), hint_(hint) {
    setObjectName(QStringLiteral("nameBox"));
    // The box groups the field and its label; a frame, to assistive technology, is a window.
    platform::setAccessibleRole(this, QAccessible::Grouping);
    setStyleSheet(
        QStringLiteral("#nameBox { background: #FFFAD2; border: %1px solid black; }").arg(kBorder));

    // QLineEdit cuts at 32,767 characters unless told otherwise; a stored title is never cut.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setAccessibleName(label);
    edit_->setAccessibleDescription(hint);
    edit_->setFrame(false);
    edit_->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; border: none; border-bottom: 1px solid "
        "rgba(0,0,0,107); } QLineEdit:focus { border-bottom: 2px solid #2196F3; }"));
    edit_->installEventFilter(this);

    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    // Resting in the field, the label must not take the click that focuses the field.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // textEdited misses a value set through the accessibility interface, which screen readers,
    // voice control and dictation use; only the page's own fill-in is left out.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        placeLabel();
        if (!filling_)
            emit textChangedByUser(text);
    });
    fitTo(pageWidth_);
}

bool NameField::isLabelFloating() const {
    return edit_->hasFocus() || !edit_->text().isEmpty();
}

void NameField::fill(const QString& text) {
    filling_ = true;
    edit_->setText(text);
    filling_ = false;
}

void NameField::fitTo(double w) {
    pageWidth_ = w;
    edit_->setFont(theme::font(w / 30, 900));
    placeLabel();
}

bool NameField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        placeLabel();
    return QFrame::eventFilter(watched, event);
}

void NameField::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placeLabel();
}

void NameField::placeLabel() {
    const bool floating = isLabelFloating();
    const QRect inner =
        rect().adjusted(kBorder + kSidePadding, kBorder, -kBorder - kSidePadding, -kBorder);
    // The field keeps its place whether the label floats or rests, so the text never jumps.
    const QFont small = theme::font(std::max(10.0, pageWidth_ / 60));
    const int labelHeight = QFontMetrics(small).height();
    const int fieldHeight = std::min(edit_->sizeHint().height(), inner.height() - labelHeight);
    const int top = inner.top() + std::max(0, (inner.height() - labelHeight - fieldHeight) / 2);
    const QRect field(inner.left(), top + labelHeight, inner.width(), std::max(0, fieldHeight));
    edit_->setGeometry(field);

    if (floating) {
        label_->setFont(small);
        label_->setGeometry(inner.left(), top, inner.width(), labelHeight);
    } else {
        label_->setFont(theme::font(pageWidth_ / 30));
        label_->setGeometry(field);
    }
    const QString look = QStringLiteral("color: %1; background: transparent;")
                             .arg(floating && edit_->hasFocus() ? kFocusColour : kLabelColour);
    if (label_->styleSheet() != look)
        label_->setStyleSheet(look);
    const QString placeholder = floating ? hint_ : QString();
    if (edit_->placeholderText() != placeholder)
        edit_->setPlaceholderText(placeholder);
    label_->raise();
}

} // namespace app
