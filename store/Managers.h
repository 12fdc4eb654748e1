#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One administrator of the shared database.
class TManagerInfo {
public:
    QString fManager; // display name
    int fId = 0;      // IDSPRAVCI
};

// Display names with their administrators, in the order the database gave them.
class TManagerList {
public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    QString Strings(int Index) const;
    TManagerInfo *Objects(int Index) const;
    QStringList Names() const;
    void AddObject(const QString &Name, std::unique_ptr<TManagerInfo> Info);
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        QString name;
        std::unique_ptr<TManagerInfo> info;
    };
    const Entry &at(int Index) const;

    std::vector<Entry> m_entries;
};

extern TManagerList *ManagerList;

// titulpred, jmeno, prijmeni and titulza joined by blanks, with blanks and
// control characters cut off at both ends only: a missing part inside leaves
// two blanks, and other white space (a no-break space) stays.
QString ManagerDisplayName(const QString &TitulPred, const QString &Jmeno, const QString &Prijmeni,
                           const QString &TitulZa);

void LoadManagerList(); // from SPRAVCI of the shared database
void ClearManagerList();
int IndexOfManager(int ID); // the last entry of that id; -1 when none
// Rights 1: the display name ("" when unknown); otherwise "Kvan " + ID.
void GetManagerName(int Rights, int ID, QString &Name);
int GetManagerIDByIndex(int Index); // -1 when the entry holds no administrator
// The highest update number of the shared HISTORIE; "0" when it has none.
void GetMaxAktualizace(QString &Text);
