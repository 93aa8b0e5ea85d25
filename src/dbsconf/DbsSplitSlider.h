// The slider beside the check-box list of a tariff's internal split (a
// "|"-separated list of <code>:<percent> entries). It shows the share of the
// ticked current item on a 0 to 100 scale, starting where the shares of the
// ticked items above it end; moving it rewrites the entry in the cell and in
// the item, and takes the difference from the items below.
#pragma once

namespace qor {

class DbsMultiPicker;

class DbsSplitSlider
{
public:
    static constexpr int Max = 100;

    explicit DbsSplitSlider(DbsMultiPicker &list) : m_list(list) {}

    bool visible() const { return m_visible; }
    void hide() { m_visible = false; }
    int selStart() const { return m_selStart; }
    int selLength() const { return m_selLength; }
    int value() const { return m_value; }

    // Places the slider on the list's current item; shown only for the split
    // column, a ticked current item and a numeric share.
    void place();
    // The user moved the thumb to value.
    void moved(int value);

private:
    DbsMultiPicker &m_list;
    bool m_visible = false;
    int m_selStart = 0;
    int m_selLength = 0;
    int m_value = 0;
};

} // namespace qor
