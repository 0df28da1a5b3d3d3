// What the page's script finds about it: the frame that
// view/timeline_page.html opens about the joined files (its timing, which
// the browser test reads) and what the page leaves for that test.
declare function phase(name: string): void;
interface Window {
  __timing: { firstPicture: number | null; redraws: number[]; phases: Record<string, number> };
  __view: Record<string, unknown>;
}
