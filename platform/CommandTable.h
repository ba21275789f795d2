#pragma once
// A window's commands as rows of data: the id, when it is enabled and
// checked, and what it does. Both frames route through the same two
// functions, so a new command is one row and no window keeps a switch.

#include <algorithm>
#include <span>
#include <vector>

#include "platform/CommandTarget.h"

namespace vex {

template <class Target>
struct CommandRow {
    int id;
    // Null: always enabled.
    bool (*enabled)(Target&, int id) = nullptr;
    // Null: never checked.
    bool (*checked)(Target&, int id) = nullptr;
    // Null: the feature is not built yet; the command shows disabled.
    void (*run)(Target&, int id) = nullptr;
    // For rows without run: the feature that brings the command.
    const char* pending = nullptr;
};

template <class Target>
class CommandRows {
public:
    using Row = CommandRow<Target>;

    CommandRows& Add(const Row& row)
    {
        rows_.push_back(row);
        return *this;
    }
    CommandRows& Add(std::span<const Row> rows)
    {
        rows_.insert(rows_.end(), rows.begin(), rows.end());
        return *this;
    }

    std::span<const Row> Rows() const { return rows_; }

    const Row* Find(int id) const
    {
        const auto found = std::find_if(rows_.begin(), rows_.end(), [id](const Row& r) { return r.id == id; });
        return found == rows_.end() ? nullptr : &*found;
    }

    // The row's enable rule alone, whether or not its handler exists; false
    // without a row or without a target.
    bool RuleEnabled(Target* target, int id) const
    {
        const Row* row = Find(id);
        return row && target && (!row->enabled || row->enabled(*target, id));
    }

    // Fills the state of `id`; false when no row has it. Without a target
    // every row is disabled and unchecked; a row without a handler is
    // disabled whatever its rule says.
    bool Update(Target* target, int id, CommandState& state) const
    {
        const Row* row = Find(id);
        if (!row) return false;
        state = CommandState{};
        if (!target) return true;
        state.enabled = row->run && RuleEnabled(target, id);
        state.checked = row->checked && row->checked(*target, id);
        return true;
    }

    // Runs `id` when its row is enabled; true when a row has the id, even
    // when it did nothing, so no other window takes the command.
    bool Run(Target* target, int id) const
    {
        const Row* row = Find(id);
        if (!row) return false;
        if (target && row->run && RuleEnabled(target, id)) row->run(*target, id);
        return true;
    }

private:
    std::vector<Row> rows_;
};

} // namespace vex
