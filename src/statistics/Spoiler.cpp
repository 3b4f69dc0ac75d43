/*
 * Opens and closes a content area by animating heights, and can host a widget borrowed from a
 * splitter. setContentLayout installs the content and has the animation's end heights computed;
 * toggleClicked then plays the same animation forward to open and backward to close. Moving the
 * main widget leaves a hidden placeholder in the splitter, which marks the place for its return.
 * m_widgetVisibility links these parts: clicks, splitter drags and setWidgetVisibility all update
 * it, and a move applies it at the new place.
 */
#include "Spoiler.h"

#include <QPropertyAnimation>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtGlobal>

Spoiler::Spoiler(QWidget* parent)
    : QWidget(parent)
    , m_toggleAnimation(this)
{
    m_toggleButton.setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    m_toggleButton.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggleButton.setArrowType(Qt::RightArrow);
    m_toggleButton.setText(QStringLiteral("Show/hide"));
    m_toggleButton.setCheckable(true);
    m_toggleButton.setChecked(true);

    m_headerLine.setFrameShape(QFrame::HLine);
    m_headerLine.setFrameShadow(QFrame::Sunken);
    m_headerLine.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    m_contentArea.setStyleSheet(QStringLiteral("QScrollArea { border: none; }"));
    m_contentArea.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_contentArea.setMaximumHeight(0);
    m_contentArea.setMinimumHeight(0);

    // The order matters: updateContentGeometry takes the last animation for the content area and
    // all before it for the section's own height.
    m_toggleAnimation.addAnimation(new QPropertyAnimation(this, "minimumHeight"));
    m_toggleAnimation.addAnimation(new QPropertyAnimation(this, "maximumHeight"));
    m_toggleAnimation.addAnimation(new QPropertyAnimation(&m_contentArea, "maximumHeight"));

    m_mainLayout.setVerticalSpacing(0);
    m_mainLayout.setContentsMargins(0, 0, 0, 0);
    m_mainLayout.addWidget(&m_toggleButton, 0, 0, 1, 1, Qt::AlignLeft);
    m_mainLayout.addWidget(&m_headerLine, 0, 2, 1, 1);
    m_mainLayout.addWidget(&m_contentArea, 1, 0, 1, 3);
    setLayout(&m_mainLayout);

    // Bound to clicked, which setChecked does not emit, so setWidgetVisibility can set the button
    // and call toggleClicked itself without it running twice.
    QObject::connect(&m_toggleButton, &QToolButton::clicked, this, &Spoiler::toggleClicked);
}

Spoiler::~Spoiler()
{
    m_toggleAnimation.stop();
}

void Spoiler::setTitle(const QString& title)
{
    m_toggleButton.setText(title);
}

QString Spoiler::getTitle() const
{
    return m_toggleButton.text();
}

void Spoiler::setAnimationDuration(int msecs)
{
    m_animationDuration = qMax(msecs, MinAnimationDuration);
}

void Spoiler::setContentLayout(QLayout* layout)
{
    // QWidget refuses a second layout while one is installed, so the old one goes first. Deleting
    // a layout does not delete the widgets it arranged.
    delete m_contentArea.layout();
    // QWidget::setLayout takes a layout over from the widget that holds it.
    if (layout)
        m_contentArea.setLayout(layout);
    m_hasContent = layout != nullptr;
    if (m_hasContent)
        updateContentGeometry();
}

void Spoiler::updateContentGeometry()
{
    // Measured once and then kept, so a later call made while the section is open does not alter
    // it. Example: with a collapsed height of 22 and content of 150, the section runs from 22 to
    // 172 while the content area runs from 0 to 150.
    if (m_collapsedHeight < 0)
        m_collapsedHeight = sizeHint().height() - m_contentArea.maximumHeight();
    const int contentHeight = m_contentArea.layout() ? m_contentArea.layout()->sizeHint().height() : 0;
    const int last = m_toggleAnimation.animationCount() - 1;
    for (int i = 0; i < last; ++i) {
        auto* animation = static_cast<QPropertyAnimation*>(m_toggleAnimation.animationAt(i));
        animation->setDuration(m_animationDuration);
        animation->setStartValue(m_collapsedHeight);
        animation->setEndValue(m_collapsedHeight + contentHeight);
    }
    auto* contentAnimation = static_cast<QPropertyAnimation*>(m_toggleAnimation.animationAt(last));
    contentAnimation->setDuration(m_animationDuration);
    contentAnimation->setStartValue(0);
    contentAnimation->setEndValue(contentHeight);
}

// Without content there is nothing to animate, but the arrow and the remembered visibility still
// follow the button.
void Spoiler::toggleClicked(bool checked)
{
    m_toggleButton.setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
    if (m_hasContent) {
        m_toggleAnimation.setDirection(checked ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        m_toggleAnimation.start();
    }
    m_widgetVisibility = checked ? UserSettings::Expanded : UserSettings::Collapsed;
}

void Spoiler::setMainWidget(QWidget* mainWidget, QSplitter* splitter, QWidget* altParent)
{
    if (m_splitter)
        QObject::disconnect(m_splitter, &QSplitter::splitterMoved, this, &Spoiler::splitterMoved);
    m_mainWidget = mainWidget;
    m_splitter = splitter;
    m_altParent = altParent;
    // isVisible is also false while a parent window is not yet shown, so a call made before that
    // records Hidden.
    m_widgetVisibility = m_mainWidget && m_mainWidget->isVisible() ? UserSettings::Expanded : UserSettings::Hidden;
    if (m_splitter)
        QObject::connect(m_splitter, &QSplitter::splitterMoved, this, &Spoiler::splitterMoved);
}

bool Spoiler::isInSpoiler() const
{
    if (!m_mainWidget) {
        qWarning("Spoiler::isInSpoiler() is called while main widget is NULL");
        return false;
    }
    // The place is read from the splitter itself, not kept in a flag; with no splitter set, the
    // widget counts as inside.
    return !m_splitter || m_splitter->indexOf(m_mainWidget) < 0;
}

void Spoiler::setInSpoiler(bool in)
{
    if (!m_mainWidget) {
        qWarning("Spoiler::setInSpoiler() is called while main widget is NULL");
        return;
    }
    const bool inside = isInSpoiler();
    if (in && !inside)
        moveToAltParent();
    else if (!in && inside)
        moveToSplitter();
}

void Spoiler::moveToAltParent()
{
    const int index = m_splitter->indexOf(m_mainWidget);
    m_placeholder = new QWidget;
    // replaceWidget hands back the main widget without a parent. The new layout adopts it, and
    // setContentLayout then moves layout and widget into the content area.
    QWidget* replaced = m_splitter->replaceWidget(index, m_placeholder);
    m_placeholder->hide();
    if (replaced != m_mainWidget) {
        qWarning("m_splitter->replaceWidget() returned unexpected widget");
        return;
    }
    auto* layout = new QVBoxLayout(m_altParent);
    layout->addWidget(m_mainWidget);
    setContentLayout(layout);
    // Forced, because the value is unchanged but has to be applied to the section now.
    setWidgetVisibility(m_widgetVisibility, true);
}

void Spoiler::moveToSplitter()
{
    {
        // The content area takes the empty layout over from the temporary widget, so it outlives
        // this block. Replacing the layout also detaches the main widget from the old one before
        // the splitter takes it.
        QWidget temporary(m_altParent);
        setContentLayout(new QVBoxLayout(&temporary));
    }
    const int index = m_placeholder ? m_splitter->indexOf(m_placeholder) : -1;
    if (index >= 0) {
        // The placeholder comes back without a parent, so nobody else would delete it. If it is no
        // longer in the splitter, the main widget is appended at the end instead.
        if (m_splitter->replaceWidget(index, m_mainWidget) == m_placeholder) {
            delete m_placeholder;
            m_placeholder = nullptr;
        }
    } else {
        m_splitter->addWidget(m_mainWidget);
    }
    hide();
    if (m_widgetVisibility != UserSettings::Hidden)
        m_mainWidget->show();
}

void Spoiler::setWidgetVisibility(UserSettings::PellAreaVisibility visibility, bool force)
{
    if (visibility == m_widgetVisibility && !force)
        return;
    // Stored even when the main widget sits in the splitter; moveToAltParent applies it later.
    m_widgetVisibility = visibility;
    if (!m_mainWidget || !isInSpoiler() || visibility < 0)
        return;
    if (visibility == UserSettings::Expanded || visibility == UserSettings::Collapsed) {
        const bool expanded = visibility == UserSettings::Expanded;
        m_mainWidget->show();
        show();
        m_toggleButton.setChecked(expanded);
        toggleClicked(expanded);
    } else {
        m_mainWidget->hide();
        hide();
    }
}

void Spoiler::splitterMoved(int, int index)
{
    const int position = m_splitter->indexOf(m_mainWidget);
    // Qt's handle i lies before widget i. A widget at position 0 is therefore resized by handle 1,
    // and one at position 2 by handle 2; other combinations leave the visibility as it was.
    const bool ourHandle = (position == 0 && index == 1) || (position == 2 && index == 2);
    if (!ourHandle)
        return;
    m_widgetVisibility = m_mainWidget->height() <= 0 ? UserSettings::Collapsed : UserSettings::Expanded;
}
