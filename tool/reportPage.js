// Sorting and filtering of the images table. Everything it needs is in the table itself; the
// page reads the same without it.
(function () {
  'use strict';
  var table = document.getElementById('images');
  var controls = document.getElementById('controls');
  if (!table || !controls || !table.tBodies.length) return;
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var heads = table.tHead.rows[0].cells;
  var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
  var filter = document.getElementById('filter');
  var verdict = document.getElementById('verdict');
  var shown = document.getElementById('shown');
  var sorted = { column: -1, direction: 1 };

  function key(row, column) {
    var cell = row.cells[column];
    var value = cell.getAttribute('data-v');
    return value === null ? cell.textContent : Number(value);
  }

  function sortBy(column) {
    sorted.direction = sorted.column === column ? -sorted.direction : 1;
    sorted.column = column;
    var keyed = rows.map(function (row, index) {
      return { row: row, key: key(row, column), index: index };
    });
    keyed.sort(function (a, b) {
      var order = typeof a.key === 'number' && typeof b.key === 'number'
        ? a.key - b.key : collator.compare(String(a.key), String(b.key));
      return order * sorted.direction || a.index - b.index;
    });
    var fragment = document.createDocumentFragment();
    keyed.forEach(function (item) { fragment.appendChild(item.row); });
    body.appendChild(fragment);
    for (var k = 0; k < heads.length; ++k) {
      if (k === column) heads[k].setAttribute('aria-sort', sorted.direction > 0 ? 'ascending' : 'descending');
      else heads[k].removeAttribute('aria-sort');
    }
  }

  function applyFilter() {
    var words = filter.value.toLowerCase().split(/\s+/).filter(Boolean);
    var wanted = verdict.value;
    var count = 0;
    rows.forEach(function (row) {
      var text = row.textContent.toLowerCase();
      var keep = (!wanted || row.getAttribute('data-verdict') === wanted) &&
        words.every(function (word) { return text.indexOf(word) >= 0; });
      row.hidden = !keep;
      if (keep) ++count;
    });
    shown.textContent = count + ' of ' + rows.length + ' images shown';
  }

  Array.prototype.forEach.call(heads, function (head, column) {
    var button = document.createElement('button');
    button.type = 'button';
    while (head.firstChild) button.appendChild(head.firstChild);
    button.addEventListener('click', function () { sortBy(column); });
    head.appendChild(button);
  });
  filter.addEventListener('input', applyFilter);
  verdict.addEventListener('change', applyFilter);
  controls.hidden = false;
  applyFilter();
}());
