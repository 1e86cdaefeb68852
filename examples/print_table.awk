# Prints a data set's CSV file as an aligned text table.
#   awk -v columns=NAME,NAME,... -f print_table.awk FILE.csv
# Only the named columns are shown, in that order (all of them without `columns`). Quoted
# cells ("a, b" and doubled quotes inside) are read as CSV writes them.

# Splits one CSV record into cell[1..n]; returns n.
function split_csv(line, cell,    n, i, c, text, quoted) {
  n = 0; text = ""; quoted = 0
  for (i = 1; i <= length(line); i++) {
    c = substr(line, i, 1)
    if (quoted) {
      if (c == "\"" && substr(line, i + 1, 1) == "\"") { text = text c; i++ }
      else if (c == "\"") quoted = 0
      else text = text c
    } else if (c == "\"") quoted = 1
    else if (c == ",") { cell[++n] = text; text = "" }
    else text = text c
  }
  cell[++n] = text
  return n
}

BEGIN { rows = 0 }

{
  sub(/\r$/, "")
  n = split_csv($0, cell)
  if (NR == 1) {
    if (columns == "") { shown = n; for (i = 1; i <= n; i++) pick[i] = i }
    else {
      shown = split(columns, wanted, ",")
      for (k = 1; k <= shown; k++)
        for (i = 1; i <= n; i++) if (cell[i] == wanted[k]) pick[k] = i
    }
  }
  rows++
  for (k = 1; k <= shown; k++) {
    value = (k in pick) ? cell[pick[k]] : ""
    table[rows, k] = value
    if (length(value) > width[k]) width[k] = length(value)
  }
}

END {
  for (r = 1; r <= rows; r++) {
    line = ""
    for (k = 1; k <= shown; k++) line = line sprintf("%-" width[k] "s  ", table[r, k])
    sub(/ +$/, "", line)
    print line
  }
}
