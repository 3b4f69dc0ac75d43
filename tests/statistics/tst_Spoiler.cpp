/*
 * Checks a collapsible section in its two uses: around a content layout that opens and closes with
 * an animation, and as an alternative place for a main widget that otherwise sits in a splitter.
 * The animation, the arrow button and the visibility value have to agree after each click. For a
 * main widget, setMainWidget comes first; setInSpoiler then moves it in and out, and moves of the
 * splitter handle can change the visibility too. The tests reach the inner parts as direct
 * children, so they depend on how the section is built.
 */
#include "Spoiler.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

class tst_Spoiler : public QObject
{
    Q_OBJECT

private slots:
    void animationDurationIsClamped_data();
    void animationDurationIsClamped();
    void animationRunsFromCollapsedToContentHeight();
    void toggleWithoutContentOnlyTurnsTheArrow();
    void titleReadsBack();
    void sameVisibilityWithoutForceDoesNothing();
    void splitterMovesCountOnlyAtTheMainWidgetsHandle_data();
    void splitterMovesCountOnlyAtTheMainWidgetsHandle();
    void mainWidgetMovesIntoTheSectionAndBack();
    void withoutMainWidgetOnlyWarns();

private:
    // The section's own parts, found as its direct children.
    static QParallelAnimationGroup& toggleAnimation(Spoiler& spoiler)
    {
        auto* group = spoiler.findChild<QParallelAnimationGroup*>(QString(), Qt::FindDirectChildrenOnly);
        // Q_ASSERT vanishes in builds with QT_NO_DEBUG; there a missing child would go unnoticed
        // until its first use.
        Q_ASSERT(group);
        return *group;
    }
    // Index 0 and 1 are the minimum and maximum height that run from the collapsed to the full
    // height; index 2 is the maximum height that runs from 0 to the content's height. The cast is
    // unchecked, so the group may hold nothing but property animations.
    static QPropertyAnimation* animation(Spoiler& spoiler, int index)
    {
        return static_cast<QPropertyAnimation*>(toggleAnimation(spoiler).animationAt(index));
    }
    static QToolButton& button(Spoiler& spoiler)
    {
        auto* toggle = spoiler.findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        Q_ASSERT(toggle);
        return *toggle;
    }
};

// Durations have a lower limit of 200: -5 and 150 are raised to it, while 201 is kept as given.
void tst_Spoiler::animationDurationIsClamped_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    QTest::newRow("negative") << -5 << 200;
    QTest::newRow("below minimum") << 150 << 200;
    QTest::newRow("minimum") << 200 << 200;
    QTest::newRow("above minimum") << 201 << 201;
    QTest::newRow("default-like") << 300 << 300;
}

void tst_Spoiler::animationDurationIsClamped()
{
    QFETCH(int, given);
    QFETCH(int, kept);
    Spoiler spoiler;
    spoiler.setAnimationDuration(given);
    QCOMPARE(spoiler.getAnimationDuration(), kept);
    // Read through the meta-object as well, so the Qt property and the getter cannot drift apart.
    QCOMPARE(spoiler.property("animationDuration").toInt(), kept);
}

void tst_Spoiler::animationRunsFromCollapsedToContentHeight()
{
    Spoiler spoiler;
    spoiler.setAnimationDuration(250);
    // Measured before the content is set, because it is the start value expected from both height
    // animations.
    const int collapsed = spoiler.sizeHint().height(); // content area is 0 high
    auto* content = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("cell"));
    // The fixed height gives the content a known minimum, so the end values clearly differ from
    // the start values.
    label->setFixedHeight(40);
    content->addWidget(label);
    spoiler.setContentLayout(content);
    const int contentHeight = content->sizeHint().height();
    QVERIFY(contentHeight >= 40);

    for (int i = 0; i < 2; ++i) {
        QCOMPARE(animation(spoiler, i)->duration(), 250);
        QCOMPARE(animation(spoiler, i)->startValue().toInt(), collapsed);
        // If the collapsed section were 30 high and the content 58, both animations would run from
        // 30 to 88.
        QCOMPARE(animation(spoiler, i)->endValue().toInt(), collapsed + contentHeight);
    }
    QCOMPARE(animation(spoiler, 2)->startValue().toInt(), 0);
    QCOMPARE(animation(spoiler, 2)->endValue().toInt(), contentHeight);
    QCOMPARE(animation(spoiler, 0)->propertyName(), QByteArray("minimumHeight"));
    QCOMPARE(animation(spoiler, 1)->propertyName(), QByteArray("maximumHeight"));
    QCOMPARE(animation(spoiler, 2)->propertyName(), QByteArray("maximumHeight"));

    // A new duration takes effect only at the next recomputation.
    spoiler.setAnimationDuration(400);
    QCOMPARE(animation(spoiler, 0)->duration(), 250);
    spoiler.updateContentGeometry();
    QCOMPARE(animation(spoiler, 0)->duration(), 400);

    // First click closes, running the animation backwards.
    QVERIFY(button(spoiler).isChecked());
    // click() flips the checked state and also emits clicked, so the section's handler runs as it
    // does for a user.
    button(spoiler).click();
    QVERIFY(!button(spoiler).isChecked());
    QCOMPARE(button(spoiler).arrowType(), Qt::RightArrow);
    // Closing plays the same start and end values in reverse, so the values stay as they were
    // computed for opening.
    QCOMPARE(toggleAnimation(spoiler).direction(), QAbstractAnimation::Backward);
    QCOMPARE(toggleAnimation(spoiler).state(), QAbstractAnimation::Running);
    // The visibility changes with the click itself and does not wait for the animation to finish.
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Collapsed);
    // No event loop has run since the first click, so this one turns a closing that is still under
    // way.
    button(spoiler).click();
    QCOMPARE(button(spoiler).arrowType(), Qt::DownArrow);
    QCOMPARE(toggleAnimation(spoiler).direction(), QAbstractAnimation::Forward);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Expanded);
}

void tst_Spoiler::toggleWithoutContentOnlyTurnsTheArrow()
{
    Spoiler spoiler;
    spoiler.setContentLayout(new QVBoxLayout);
    // Taking the layout away again leaves nothing to animate: the click below turns the arrow and
    // changes the visibility, but the group stays stopped.
    spoiler.setContentLayout(nullptr);
    button(spoiler).click();
    QCOMPARE(button(spoiler).arrowType(), Qt::RightArrow);
    QCOMPARE(toggleAnimation(spoiler).state(), QAbstractAnimation::Stopped);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Collapsed);
}

void tst_Spoiler::titleReadsBack()
{
    Spoiler spoiler;
    // The title a section has before setTitle is called.
    QCOMPARE(spoiler.getTitle(), QStringLiteral("Show/hide"));
    spoiler.setTitle(QStringLiteral("Set A"));
    QCOMPARE(spoiler.getTitle(), QStringLiteral("Set A"));
    QCOMPARE(spoiler.property("title").toString(), QStringLiteral("Set A"));
}

void tst_Spoiler::sameVisibilityWithoutForceDoesNothing()
{
    QSplitter splitter;
    // Declared after the splitter that adopts it, so it is destroyed first and is gone before the
    // splitter deletes its children.
    QWidget before;
    auto* main = new QWidget;
    splitter.addWidget(&before);
    splitter.addWidget(main);
    splitter.show();
    QWidget altParent;
    Spoiler spoiler(&altParent);
    spoiler.setMainWidget(main, &splitter, &altParent);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Expanded);
    spoiler.setInSpoiler(true);
    QVERIFY(spoiler.isInSpoiler());

    // This differs from Expanded, so it takes effect without force.
    spoiler.setWidgetVisibility(UserSettings::Collapsed, false);
    QVERIFY(!button(spoiler).isChecked());
    button(spoiler).setChecked(true); // changed by hand, without the click handler
    // Already Collapsed, so nothing is applied and the button keeps the state set by hand.
    spoiler.setWidgetVisibility(UserSettings::Collapsed, false);
    QVERIFY(button(spoiler).isChecked());
    // Force applies the same visibility again and brings the button back in step with it.
    spoiler.setWidgetVisibility(UserSettings::Collapsed, true);
    QVERIFY(!button(spoiler).isChecked());

    // Hidden affects both the section and the main widget.
    spoiler.setWidgetVisibility(UserSettings::Hidden, false);
    QVERIFY(main->isHidden());
    QVERIFY(spoiler.isHidden());
}

// QSplitter counts the handle before widget i as handle i, so three widgets have the handles 1 and
// 2 between them. The first widget borders only on 1 and the last only on 2. The middle one
// borders on both, and neither counts for it.
void tst_Spoiler::splitterMovesCountOnlyAtTheMainWidgetsHandle_data()
{
    QTest::addColumn<int>("mainIndex");
    QTest::addColumn<int>("handle");
    QTest::addColumn<bool>("counts");
    QTest::newRow("first, its handle") << 0 << 1 << true;
    QTest::newRow("first, other handle") << 0 << 2 << false;
    QTest::newRow("middle, left handle") << 1 << 1 << false;
    QTest::newRow("middle, right handle") << 1 << 2 << false;
    QTest::newRow("last, its handle") << 2 << 2 << true;
    QTest::newRow("last, other handle") << 2 << 1 << false;
}

void tst_Spoiler::splitterMovesCountOnlyAtTheMainWidgetsHandle()
{
    QFETCH(int, mainIndex);
    QFETCH(int, handle);
    QFETCH(bool, counts);
    QSplitter splitter(Qt::Vertical);
    QWidget* widgets[3];
    for (QWidget*& w : widgets) {
        w = new QWidget;
        w->setMinimumHeight(0);
        splitter.addWidget(w);
    }
    // Together with the minimum height of 0 this allows setSizes to bring a widget down to
    // nothing.
    splitter.setChildrenCollapsible(true);
    splitter.resize(100, 300);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    QWidget altParent;
    Spoiler spoiler(&altParent);
    spoiler.setMainWidget(widgets[mainIndex], &splitter, &altParent);
    QCOMPARE(spoiler.getWidgetVisibility(), UserSettings::Expanded);

    // Collapse the main widget, then report a move of the handle under test.
    QList<int> sizes { 100, 100, 100 };
    sizes[mainIndex] = 0;
    // The freed 100 goes to a neighbour, so the sum stays 300: main index 0 gives 0, 200, 100 and
    // main index 2 gives 200, 100, 0.
    sizes[mainIndex == 0 ? 1 : 0] += 100;
    splitter.setSizes(sizes);
    QCOMPARE(widgets[mainIndex]->height(), 0);
    // setSizes does not emit splitterMoved, so the move is reported by calling the slot by name,
    // with the handle of the row.
    QMetaObject::invokeMethod(&spoiler, "splitterMoved", Q_ARG(int, 0), Q_ARG(int, handle));
    // The main widget has no height in any row, so only the handle decides whether the section
    // becomes Collapsed.
    QCOMPARE(spoiler.getWidgetVisibility(), counts ? UserSettings::Collapsed : UserSettings::Expanded);
}

void tst_Spoiler::mainWidgetMovesIntoTheSectionAndBack()
{
    QSplitter splitter;
    QWidget before;
    auto* main = new QLabel(QStringLiteral("main"));
    splitter.addWidget(&before);
    splitter.addWidget(main);
    QWidget altParent;
    Spoiler spoiler(&altParent);
    spoiler.setMainWidget(main, &splitter, &altParent);
    QVERIFY(!spoiler.isInSpoiler());

    spoiler.setInSpoiler(true);
    QVERIFY(spoiler.isInSpoiler());
    QCOMPARE(splitter.count(), 2); // the placeholder holds the place
    // The main widget now has another parent, so the count of 2 above includes the placeholder in
    // its stead.
    QVERIFY(main->parentWidget() != &splitter);

    spoiler.setInSpoiler(false);
    QVERIFY(!spoiler.isInSpoiler());
    // Back at index 1 behind the other widget, and as the count is still 2 the placeholder has
    // gone.
    QCOMPARE(splitter.indexOf(main), 1);
    QCOMPARE(splitter.count(), 2);
    QVERIFY(spoiler.isHidden());
}

void tst_Spoiler::withoutMainWidgetOnlyWarns()
{
    Spoiler spoiler;
    // ignoreMessage has to come before the call and fails the test if the message never arrives,
    // so it asserts the warning as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, "Spoiler::isInSpoiler() is called while main widget is NULL");
    QVERIFY(!spoiler.isInSpoiler());
    QTest::ignoreMessage(QtWarningMsg, "Spoiler::setInSpoiler() is called while main widget is NULL");
    // Without a main widget the call has nothing to move; the test expects no more than the
    // warning.
    spoiler.setInSpoiler(true);
}

QTEST_MAIN(tst_Spoiler)
#include "tst_Spoiler.moc"
