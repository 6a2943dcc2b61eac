// NameField: the set name box of the editing screens: a cream box with a black border holding a
// one-line field with a floating label and a hint, and no limit on the length of the name.
#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

namespace app {

class NameField : public QFrame {
    Q_OBJECT
public:
    NameField(const QString& label, const QString& hint, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QLabel* label() const { return label_; }
    // Empty and unfocused, the label sits in the field where the text would be; focused or
    // holding text, it floats above the field and the hint shows while the field is empty.
    bool isLabelFloating() const;

    // Fills in the field for the page; this change is not the user's and is not announced.
    void fill(const QString& text);
    // Sizes for the page width w: the text at W/30, weight 900.
    void fitTo(double w);

signals:
    // The text changed by any means but fill(): keys, an input method, paste, undo, or a
    // screen reader, voice control or dictation setting the value.
    void textChangedByUser(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabel();

    QLineEdit* edit_;
    QLabel* label_;
    QString hint_;
    double pageWidth_ = 1280;
    bool filling_ = false;
};

} // namespace app
