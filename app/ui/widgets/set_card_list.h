// SetCardList: the scrolling column of set cards shared by the set chooser and the set editing
// list: one raised cream card per set, H/5 high, its title centred.
#pragma once

#include "ui/widgets/set_card.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>

class QVBoxLayout;

namespace app {

class SetCardList : public QScrollArea {
    Q_OBJECT
public:
    explicit SetCardList(QWidget* parent = nullptr);

    // Replaces the rows by one card per title, in order.
    void setTitles(const QStringList& titles);
    // Empties the area (no rows, no message).
    void clearRows() { setTitles({}); }
    int rowCount() const;
    SetCard* card(int row) const;

    // Row height H/5 and title font W/20, from the page's W and H.
    void fitTo(double pageWidth, double pageHeight);

signals:
    void rowClicked(int row);

private:
    QWidget* content_;
    QVBoxLayout* column_;
    QList<SetCard*> cards_;
    int rowHeight_ = 160;
    double fontSize_ = 64;
};

} // namespace app
