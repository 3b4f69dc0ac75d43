/*
 * Checks how FlowLayout breaks items into rows, where it takes its spacing from and how it hands
 * items back, without showing a window. The table-driven tests build a layout from plain numbers,
 * call setGeometry() and compare the result with the text from positions(), so an expected string
 * gives each item's top left corner in layout order. Spacing is made predictable either through
 * constructor arguments or through MetricStyle, whose values replace those of a real style.
 */
#include "FlowLayout.h"

#include <QProxyStyle>
#include <QSpacerItem>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const int ItemHeight = 20;

// Fixed pixel metrics, so that spacings taken from a style are known.
class MetricStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the base style. A metric of -1 is how a style says that it
    // has no uniform spacing and that layoutSpacing() has to be asked instead.
    MetricStyle(int horizontalMetric, int verticalMetric, int horizontalButtons, int verticalButtons)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_hMetric(horizontalMetric)
        , m_vMetric(verticalMetric)
        , m_hButtons(horizontalButtons)
        , m_vButtons(verticalButtons)
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_LayoutHorizontalSpacing)
            return m_hMetric;
        if (metric == PM_LayoutVerticalSpacing)
            return m_vMetric;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int layoutSpacing(QSizePolicy::ControlType, QSizePolicy::ControlType, Qt::Orientation orientation,
        const QStyleOption*, const QWidget*) const override
    {
        return orientation == Qt::Horizontal ? m_hButtons : m_vButtons;
    }

private:
    int m_hMetric;
    int m_vMetric;
    int m_hButtons;
    int m_vButtons;
};

QList<int> numbers(const QString& text)
{
    QList<int> result;
    // Skipping empty parts makes an empty text yield no numbers; otherwise it would yield a single
    // 0, and so one item.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result << part.toInt();
    return result;
}

// "x,y" of every item, separated by spaces.
QString positions(const QLayout& layout)
{
    QStringList result;
    for (int i = 0; i < layout.count(); ++i) {
        const QRect geometry = layout.itemAt(i)->geometry();
        result << QStringLiteral("%1,%2").arg(geometry.x()).arg(geometry.y());
    }
    return result.join(QLatin1Char(' '));
}

QWidget* addFixed(QWidget& parent, QLayout& layout, int width, QStyle* style = nullptr)
{
    // The parent is given here and not left to the layout, so the widget has an owner even if the
    // layout has no parent widget. The style isn't owned and has to outlive the widget.
    auto* widget = new QWidget(&parent);
    widget->setFixedSize(width, ItemHeight);
    if (style)
        widget->setStyle(style);
    layout.addWidget(widget);
    return widget;
}

} // namespace

class tst_FlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void wrapping_data();
    void wrapping();
    void styleSpacing_data();
    void styleSpacing();
    void itemsWithoutWidget();
    void takeAtBounds_data();
    void takeAtBounds();
    void minimumSize();
};

void tst_FlowLayout::wrapping_data()
{
    QTest::addColumn<QString>("widths");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("height");

    // Spacing 10 across, 5 down.
    QTest::newRow("one row") << "50 50 50" << 200 << 0 << "0,0 60,0 120,0" << 20;
    // 50 + 10 + 50 = 110 fits into 150, but a third item would need 170. The second row starts at
    // 20 + 5 = 25, and the height is 25 + 20 = 45.
    QTest::newRow("third wraps") << "50 50 50" << 150 << 0 << "0,0 60,0 0,25" << 45;
    QTest::newRow("two per row") << "50 50 50 50 50" << 120 << 0 << "0,0 60,0 0,25 60,25 0,50" << 70;
    QTest::newRow("wide item keeps its row") << "300 50" << 200 << 0 << "0,0 0,25" << 45;
    QTest::newRow("wide item after another") << "50 300 50" << 200 << 0 << "0,0 0,25 0,50" << 70;
    // The margin takes 7 from each side, so the second row starts at 7 + 20 + 5 = 32 and the
    // height is 45 + 2 * 7 = 59.
    QTest::newRow("margins") << "50 50 50" << 150 << 7 << "7,7 67,7 7,32" << 59;
    // Two items need 110, but 116 less two margins of 4 leaves 108.
    QTest::newRow("margins narrow the row") << "50 50" << 116 << 4 << "4,4 4,29" << 53;
    QTest::newRow("empty") << "" << 200 << 7 << "" << 14;
}

void tst_FlowLayout::wrapping()
{
    QFETCH(QString, widths);
    QFETCH(int, width);
    QFETCH(int, margin);
    QFETCH(QString, expected);
    QFETCH(int, height);

    QWidget parent;
    auto* layout = new FlowLayout(&parent, margin, 10, 5);
    for (int itemWidth : numbers(widths))
        addFixed(parent, *layout, itemWidth);

    // A fresh widget is at 0,0, which is also the first expected position, so only a far-off start
    // can reveal that heightForWidth() moved an item.
    for (int i = 0; i < layout->count(); ++i)
        layout->itemAt(i)->widget()->move(500, 500);
    QVERIFY(layout->hasHeightForWidth());
    QCOMPARE(layout->heightForWidth(width), height);
    // Measuring moves nothing.
    for (int i = 0; i < layout->count(); ++i)
        QCOMPARE(layout->itemAt(i)->geometry().topLeft(), QPoint(500, 500));

    layout->setGeometry(QRect(0, 0, width, height));
    QCOMPARE(positions(*layout), expected);
    for (int i = 0; i < layout->count(); ++i)
        QCOMPARE(layout->itemAt(i)->geometry().size(), layout->itemAt(i)->sizeHint());
    QCOMPARE(layout->expandingDirections(), Qt::Orientations());
}

void tst_FlowLayout::styleSpacing_data()
{
    QTest::addColumn<QString>("parentKind");
    QTest::addColumn<int>("parentMetric");
    QTest::addColumn<int>("expectedH");
    QTest::addColumn<int>("expectedV");
    QTest::addColumn<QString>("expected");

    // Items 50 wide in a row of 130: two per row. The parent style gives the metric across and 2 more down; the
    // item widgets' style lays push buttons out 4 across and 6 down.
    QTest::newRow("parent widget metrics") << "widget" << 11 << 11 << 13 << "0,0 61,0 0,33";
    // Without a parent metric the item style decides: 50 + 4 = 54 across and 20 + 6 = 26 down,
    // while the reported spacing stays -1.
    QTest::newRow("parent widget without metrics") << "widget" << -1 << -1 << -1 << "0,0 54,0 0,26";
    // The outer layout's spacing is used, not the owner's metrics, which would be 0 across and 2
    // down here.
    QTest::newRow("parent layout spacing") << "layout" << 0 << 9 << 9 << "0,0 59,0 0,29";
    QTest::newRow("no parent") << "none" << 0 << -1 << -1 << "0,0 54,0 0,26";
}

void tst_FlowLayout::styleSpacing()
{
    QFETCH(QString, parentKind);
    QFETCH(int, parentMetric);
    QFETCH(int, expectedH);
    QFETCH(int, expectedV);
    QFETCH(QString, expected);

    // A metric of -1 is passed on unchanged, since -1 + 2 would be a real spacing of 1. The 99s
    // must not show up: 50 + 99 + 50 exceeds 130, so each item would get its own row. Both styles
    // are declared before owner and so outlive the widgets that use them.
    MetricStyle parentStyle(parentMetric, parentMetric < 0 ? -1 : parentMetric + 2, 99, 99);
    MetricStyle itemStyle(-1, -1, 4, 6);
    QWidget owner;
    owner.setStyle(&parentStyle);
    FlowLayout* layout = nullptr;
    std::unique_ptr<FlowLayout> unparented;
    if (parentKind == QLatin1String("widget")) {
        layout = new FlowLayout(&owner, 0);
    } else if (parentKind == QLatin1String("layout")) {
        auto* outer = new QVBoxLayout(&owner);
        outer->setSpacing(9);
        layout = new FlowLayout(0);
        outer->addLayout(layout);
    } else {
        unparented.reset(new FlowLayout(0));
        layout = unparented.get();
    }
    for (int i = 0; i < 3; ++i)
        addFixed(owner, *layout, 50, &itemStyle);

    QCOMPARE(layout->horizontalSpacing(), expectedH);
    QCOMPARE(layout->verticalSpacing(), expectedV);
    layout->setGeometry(QRect(0, 0, 130, 100));
    QCOMPARE(positions(*layout), expected);
}

void tst_FlowLayout::itemsWithoutWidget()
{
    // Spacers have no widget whose style could give the spacing.
    FlowLayout layout(0);
    layout.addItem(new QSpacerItem(30, ItemHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
    layout.addItem(new QSpacerItem(40, ItemHeight, QSizePolicy::Fixed, QSizePolicy::Fixed));
    const int spacing
        = QApplication::style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);

    layout.setGeometry(QRect(0, 0, 500, 100));
    QCOMPARE(layout.itemAt(1)->geometry().x(), 30 + spacing);
    QCOMPARE(layout.heightForWidth(500), ItemHeight);
}

void tst_FlowLayout::takeAtBounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("taken"); // width of the item taken, 0 for none

    QTest::newRow("before first") << -1 << 0;
    QTest::newRow("first") << 0 << 10;
    QTest::newRow("last") << 2 << 30;
    QTest::newRow("count") << 3 << 0;
    QTest::newRow("far beyond") << 1000 << 0;
}

void tst_FlowLayout::takeAtBounds()
{
    QFETCH(int, index);
    QFETCH(int, taken);

    QWidget parent;
    auto* layout = new FlowLayout(&parent, 0, 0, 0);
    for (int width : { 10, 20, 30 })
        addFixed(parent, *layout, width);

    QCOMPARE(layout->itemAt(index) != nullptr, taken != 0);
    // A taken item no longer belongs to the layout, so this pointer deletes it; its widget stays
    // with parent.
    std::unique_ptr<QLayoutItem> item(layout->takeAt(index));
    if (taken == 0) {
        QVERIFY(!item);
        QCOMPARE(layout->count(), 3);
        return;
    }
    QVERIFY(item);
    QCOMPARE(item->sizeHint().width(), taken);
    QCOMPARE(layout->count(), 2);
    // After either successful take the two items left are at 0 and 1, so index 2 is out of range.
    QVERIFY(layout->itemAt(2) == nullptr);
}

void tst_FlowLayout::minimumSize()
{
    QWidget parent;
    auto* layout = new FlowLayout(&parent, 6, 0, 0);
    // The widest item is not the tallest one: 50 comes from the first and 30 from the second, and
    // the margins add 12 to each.
    addFixed(parent, *layout, 50)->setFixedSize(50, 10);
    addFixed(parent, *layout, 20)->setFixedSize(20, 30);

    // The largest width and the largest height, each with both margins.
    QCOMPARE(layout->minimumSize(), QSize(62, 42));
    QCOMPARE(layout->sizeHint(), QSize(62, 42));
}

QTEST_MAIN(tst_FlowLayout)
#include "tst_FlowLayout.moc"
