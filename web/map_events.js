// SPDX-License-Identifier: MIT
//
// The events of a drawn map: the tip (#map-tip) follows the cell pointed at
// or focused and says what it is (map_words.js); the arrow keys, Home and
// End move the focus from cell to cell; the rows' labels stay in view while
// the map scrolls sideways in its box.

import {describeCell} from './map_words.js';

// Shows in `tip` what the cell `element` (its cell of the model `cell`)
// is, beside it.
function showTip(tip, element, cell) {
  tip.textContent = describeCell(cell);
  tip.hidden = false;
  const box = tip.offsetParent?.getBoundingClientRect() ?? {left: 0, top: 0};
  const at = element.getBoundingClientRect();
  const room = (tip.offsetParent?.clientWidth ?? Infinity) - tip.offsetWidth;
  const left = Math.min(at.right - box.left + 8, Math.max(0, room));
  const below = left < at.right - box.left;
  tip.style.left = `${Math.round(left)}px`;
  tip.style.top =
      `${Math.round((below ? at.bottom + 6 : at.top - 6) - box.top)}px`;
}

// Wires the map `map`, whose cell elements `info` maps to their cells, to
// the tip `tip`.
export function wireCells(map, info, tip) {
  const cellOf = (target) => target.closest?.('.cell');
  const show = (element) => {
    const cell = info.get(element);
    if (cell !== undefined) showTip(tip, element, cell);
  };
  map.addEventListener('pointerover', (event) => {
    const element = cellOf(event.target);
    if (element) show(element);
  });
  map.addEventListener('pointerleave', () => {
    if (!map.contains(document.activeElement)) tip.hidden = true;
  });
  map.addEventListener('focusin', (event) => {
    const element = cellOf(event.target);
    if (!element) return;
    for (const other of map.querySelectorAll('.cell[tabindex="0"]')) {
      if (other !== element) other.setAttribute('tabindex', '-1');
    }
    element.setAttribute('tabindex', '0');
    element.setAttribute('aria-label', describeCell(info.get(element)));
    show(element);
  });
  map.addEventListener('focusout', (event) => {
    if (!map.contains(event.relatedTarget)) tip.hidden = true;
  });
  map.addEventListener('keydown', (event) => {
    const element = cellOf(event.target);
    const target = element ? cellForKey(element, event.key) : null;
    if (target) {
      event.preventDefault();
      target.focus();
    }
  });
}

// The cell that `key` moves the focus to from the cell `element`, if any:
// the arrow keys go to the next cell that way (up and down, in the same
// place or the last of a shorter row, passing over rows without cells),
// Home and End to the first and last of the row.
function cellForKey(element, key) {
  const row = element.parentNode;
  const cells = [...row.querySelectorAll('.cell')];
  const k = cells.indexOf(element);
  if (key === 'ArrowLeft') return cells[k - 1];
  if (key === 'ArrowRight') return cells[k + 1];
  if (key === 'Home') return cells[0];
  if (key === 'End') return cells.at(-1);
  if (key !== 'ArrowUp' && key !== 'ArrowDown') return null;
  const step =
      key === 'ArrowUp' ? 'previousElementSibling' : 'nextElementSibling';
  for (let other = row[step]; other !== null; other = other[step]) {
    const there = other.querySelectorAll('.cell');
    if (there.length > 0) return there[Math.min(k, there.length - 1)];
  }
  return null;
}

// Keeps the labels of the map that `box` holds (drawImage's) in view
// while `box` is scrolled sideways, whichever map it holds.
export function keepLabelsInView(box) {
  box.addEventListener('scroll', () => {
    box.querySelector('.map-labels')
        ?.setAttribute('transform', `translate(${box.scrollLeft} 0)`);
  }, {passive: true});
}
