#pragma once

#include "AlarmModelsExport.h"

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right and starts a new row when the next item would pass the right edge, like words in a
// paragraph; its height follows from the width it gets. Items keep their size hints: an item wider than the row
// stays alone on its row and is not shrunk. For panels of buttons or toggles whose number varies.
//
// A spacing of 0 or more is used as given; a negative one comes from the parent widget's style, the parent layout's
// spacing, or else the style spacing between two push buttons.
//
// Owns its items (deleted with the layout; their widgets stay with their parents). UI thread only, like every layout.
class ALARMMODELS_EXPORT FlowLayout : public QLayout
{
public:
    // margin: the same contents margin on all four sides; -1 keeps the style's margins.
    FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    // Null outside 0 .. count() - 1.
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;

private:
    // Lays the items out in rect (or only measures when testOnly) and returns the height used.
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items; // owned
    int m_hSpace;
    int m_vSpace;
};
