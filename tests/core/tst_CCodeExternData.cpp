/*
 * Checks that a copied CCodeExternData returns both texts as Latin-1 bytes through its base class.
 */
#include "CCodeExternData.h"

#include <QtTest>

class tst_CCodeExternData : public QObject
{
    Q_OBJECT

private slots:
    void namesItsOriginInLatin1();
};

void tst_CCodeExternData::namesItsOriginInLatin1()
{
    const CCodeExternData origin(QStringLiteral("MouseProcessor"), QStringLiteral("Gr\u00f6\u00dfe"));
    // Copies keep both texts; the CTRL runtime reads them through the base class.
    const CCodeExternData copy(origin);
    const ExternData& data = copy;

    QCOMPARE(data.isA(), 1001);
    QCOMPARE(QByteArray(data.getFilename(0)), QByteArray("MouseProcessor"));
    // The literal is split because a hex escape swallows following hex digits: "\xdfe" would be
    // read as one character.
    QCOMPARE(QByteArray(data.getLocation(nullptr)),
        QByteArray("Gr\xf6\xdf"
                   "e"));
}

QTEST_GUILESS_MAIN(tst_CCodeExternData)
#include "tst_CCodeExternData.moc"
