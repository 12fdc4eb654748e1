/*
 * Keeps the global list of administrators read from SPRAVCI; each entry owns its TManagerInfo, and
 * the list serves lookups of names and ids. LoadManagerList runs its query first and only then
 * empties the list and appends one entry per row, in database order. IndexOfManager,
 * GetManagerName and GetManagerIDByIndex all go through the ManagerList pointer, so it must be set
 * before any of them runs. Indexes are checked by at, which throws VelmarError.
 */
#include "store/Managers.h"

#include "platform/VelmarError.h"
#include "store/Data.h"

TManagerList *ManagerList = nullptr;

const TManagerList::Entry &TManagerList::at(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw VelmarError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_entries[static_cast<std::size_t>(Index)];
}

QString TManagerList::Strings(int Index) const { return at(Index).name; }

TManagerInfo *TManagerList::Objects(int Index) const { return at(Index).info.get(); }

QStringList TManagerList::Names() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names.append(e.name);
    return names;
}

void TManagerList::AddObject(const QString &Name, std::unique_ptr<TManagerInfo> Info)
{
    m_entries.push_back(Entry{Name, std::move(Info)});
}

QString ManagerDisplayName(const QString &TitulPred, const QString &Jmeno, const QString &Prijmeni,
                           const QString &TitulZa)
{
    // Example: empty titles with Jmeno X and Prijmeni Y give " X Y ", which the loops below cut to
    // "X Y".
    const QString name = TitulPred + ' ' + Jmeno + ' ' + Prijmeni + ' ' + TitulZa;
    const auto cut = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype first = 0;
    qsizetype last = name.size();
    // The two loops trim only code points up to the space, from the front and then from the back.
    while (first < last && cut(name[first]))
        ++first;
    while (last > first && cut(name[last - 1]))
        --last;
    return name.mid(first, last - first);
}

void LoadManagerList()
{
    DbQuery q(VelmarData->ZConnection1);
    q.add(QStringLiteral("Select s.IdSpravci, s.titulpred, s.jmeno, s.prijmeni, s.titulza"));
    q.add(QStringLiteral(" from spravci as s "));
    q.open();
    // The list is emptied only after the query opened, so if opening throws, the previous entries
    // stay.
    ClearManagerList();
    for (; !q.eof(); q.next()) {
        const QString name = ManagerDisplayName(q.asString(QStringLiteral("titulpred")), q.asString(QStringLiteral("jmeno")),
                                                q.asString(QStringLiteral("prijmeni")), q.asString(QStringLiteral("titulza")));
        auto info = std::make_unique<TManagerInfo>();
        info->fManager = name;
        info->fId = q.asInt(QStringLiteral("IdSpravci"));
        ManagerList->AddObject(name, std::move(info));
    }
}

void ClearManagerList()
{
    if (ManagerList)
        ManagerList->Clear();
}

int IndexOfManager(int ID)
{
    // The search runs from the end, so with a duplicate id the last entry is the one found.
    for (int i = ManagerList->Count() - 1; i >= 0; --i)
        if (const TManagerInfo *info = ManagerList->Objects(i); info && info->fId == ID)
            return i;
    return -1;
}

void GetManagerName(int Rights, int ID, QString &Name)
{
    if (Rights != 1) {
        // Any Rights value other than 1 never touches the list.
        Name = QStringLiteral("Kvan %1").arg(ID);
        return;
    }
    const int index = IndexOfManager(ID);
    Name = index < 0 ? QString() : ManagerList->Objects(index)->fManager;
}

int GetManagerIDByIndex(int Index)
{
    // Objects throws for a bad index; a valid entry without an administrator gives -1.
    const TManagerInfo *info = ManagerList->Objects(Index);
    return info ? info->fId : -1;
}

void GetMaxAktualizace(QString &Text)
{
    DbQuery q(VelmarData->ZConnection1);
    q.setSql(QStringLiteral("Select Max(Aktualizace) as Pocet From Historie"));
    q.open();
    Text = QString::number(q.asInt(QStringLiteral("Pocet")));
}
